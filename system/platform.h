// The calls that differ between POSIX and Windows, one implementation of
// each in posix.cc and windows.cc. Only system/ uses this header.

#ifndef RECORDS_APP_SYSTEM_PLATFORM_H_
#define RECORDS_APP_SYSTEM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace records_app::platform {

// The working directory as an absolute path, or none.
std::optional<std::string> working_directory();

// The file that `path` names once symbolic links are followed, as opening it
// would follow them; it need not exist (a dangling link names its target).
// None for a loop of links, a link that cannot be read, or one that the
// system would not follow for this process (another user's, in a sticky
// directory).
std::optional<std::string> final_path(const std::string& path);

// Opens the existing file at `path` for writing, neither creating nor
// truncating it, and never blocking: a FIFO without a reader refuses, as do
// a directory, a read-only file and whatever the system refuses to a
// program that would create the file (another user's file in a sticky
// directory). Gives -1 when it cannot, with `missing` set when there is no
// file of that name.
int open_for_writing(const std::string& path, bool& missing);

// Creates the file at `path`, or opens the one there, for writing in place.
int create_for_writing(const std::string& path);

// How taking a lock on a file went.
enum class lock_state {
  locked,  // held until the file is closed
  busy,    // another program holds a lock that excludes this one
  none,    // the file system has no such locks; the file is used unlocked
};

// Tries once to lock the open file `fd` against other programs: exclusive
// for a save, shared for a read, so that a read never sees half a save
// and two saves never mix.
lock_state try_lock(int fd, bool exclusive);

// Milliseconds of a clock that only goes forward, for waiting on a lock.
std::uint64_t monotonic_milliseconds();

// Sleeps for about `milliseconds`.
void pause(unsigned milliseconds);

// True when `path` still names the open file `fd`.
bool names_file(const std::string& path, int fd);

// What a file is besides its content, as a replacement must give it and as
// a save compares it before the rename: where it is (device and inode),
// its mode, owner, group and link count, its extended attributes (the
// ACLs among them) and its inode flags. Windows keeps none of it here.
struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint32_t mode = 0;
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint64_t links = 0;
  // Name and value of each extended attribute, in the system's order.
  std::vector<std::pair<std::string, std::string>> attributes;
  bool has_flags = false;
  std::uint32_t flags = 0;

  friend bool operator==(const file_identity&, const file_identity&) = default;
};

// The identity of the open file `fd` where a new file renamed over it can
// be given all that writing into it would keep: it is a regular file with
// no other link. None otherwise, and when any part of that identity cannot
// be read (a file system without attributes or flags has none).
std::optional<file_identity> replaceable_identity(int fd);

// True when the file at `path` is still the file `identity` was read from,
// unchanged: device, inode, mode, owner, group, links and attributes.
bool unchanged(const std::string& path, const file_identity& identity);

// Creates a new, empty file for the content that will replace the file at
// `directory` (which ends in '/') + a name: where the system can, one with
// no name at all, which nothing can leave behind (`path` is then empty);
// otherwise one whose name is no longer than "backup.txt", so that a path
// that fits leaves room for it. With `for_new_file`, it is created as a
// new file would be (mode 0666 and the umask or the directory's default
// ACL); otherwise only its owner may use it until it has its identity.
// Gives its descriptor, open for reading and writing, or -1.
int create_temporary(const std::string& directory, bool for_new_file,
                     std::string& path);

// Gives the unnamed temporary file `fd` a name in `directory`, set in
// `path`; does nothing for a file that has one. False when it cannot.
bool name_temporary(int fd, const std::string& directory, std::string& path);

// Gives the temporary file `fd`, before anything is written, the inode
// flags of the old file. False when that cannot be done.
bool take_flags(int fd, const file_identity& old);

// Gives the temporary file `fd`, after its last write, what the old file
// would lose by being replaced: its owner, group, extended attributes and
// last its mode, which a write or a change of owner would clear of its
// set-ID bits. False when any of it cannot be given.
bool take_identity(int fd, const file_identity& old);

// The mode of the open file `fd`, for keep_mode(); none when unknown.
std::optional<std::uint32_t> read_mode(int fd);

// Gives the file `fd`, written in place, the `mode` it had before, where
// emptying or writing it cleared its set-ID bits.
void keep_mode(int fd, std::uint32_t mode);

// Puts the file `from` in place of `to`, which exists when `replacing`.
bool replace(const std::string& from, const std::string& to, bool replacing);

// Empties a regular file opened for writing.
bool truncate(int fd);

// True when the open file `fd` is a regular file, whose content outlasts
// the write; false for a FIFO or a device.
bool is_regular(int fd);

bool write_all(int fd, std::string_view bytes);

// Flushes the file's content to the disk.
bool sync(int fd);

// Flushes the directory's entries to the disk, so that a rename in it
// survives a crash. `directory` ends in '/'; `renamed` is the file just
// renamed into it, through which, where the directory cannot be opened,
// its file system may be flushed whole.
bool sync_directory(const std::string& directory, const std::string& renamed);

// Sets the file `fd` back to its start, for reading what was written.
bool rewind(int fd);

// Starts writing `length` bytes at `offset` of the file to the disk, without
// waiting; where the system has no such call it does nothing. Only a hint:
// sync() still makes the content durable, and sooner for it.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length);

bool close(int fd);

void remove(const std::string& path);

// Opens a regular file for reading; -1 when it cannot be opened or is no
// regular file, which is not opened at all where it is seen to be none
// first. Never blocks on a FIFO.
int open_regular_file(const std::string& path);

// Up to `size` bytes; 0 at the end, -1 on an error.
std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size);

// While held, every request to end the process that can wait (each signal
// whose default action ends it, but the faults of a bad instruction and
// SIGKILL; a console control event on Windows) waits, and takes its usual
// effect once released. Held while a temporary file exists.
void hold_signals();
void release_signals();

// While held, a write to a file whose reader has gone fails instead of
// ending the process.
void hold_broken_pipe();
void release_broken_pipe();

// Memory for the large blocks of a long list (system/huge_pages.h).

// `size` bytes of zeros, `size` a multiple of `huge_page`, which is a power
// of two; aligned to block_alignment(huge_page) and marked for huge
// pages where the system takes such a request. Gives nullptr when memory
// has run out.
void* map_block(std::size_t size, std::size_t huge_page) noexcept;

// Gives back what map_block gave, with the size it was asked for.
void unmap_block(void* pages, std::size_t size) noexcept;

// What map_block aligns to: `huge_page`, or the system's own unit
// where it gives no huge pages to a user.
std::size_t block_alignment(std::size_t huge_page) noexcept;

// Makes `path` a path as this system writes it: on Windows, where both
// separators name the same place, every '\\' becomes '/'; elsewhere a
// backslash is a byte of a name and stays.
void use_one_separator(std::string& path);

}  // namespace records_app::platform

#endif  // RECORDS_APP_SYSTEM_PLATFORM_H_
