// How a dialogue ended: it ran to its end, or the input ended inside it. The
// run stops then, and nothing half-made has reached the list.

#ifndef RECORDS_APP_DIALOGUES_DIALOGUE_END_H_
#define RECORDS_APP_DIALOGUES_DIALOGUE_END_H_

namespace records_app {

enum class dialogue_end { done, input_ended };

}  // namespace records_app

#endif  // RECORDS_APP_DIALOGUES_DIALOGUE_END_H_
