// The calls that differ between POSIX and Windows, one implementation of
// each in posix.cc and windows.cc. Only system/ uses this header.

#ifndef RECORDS_APP_SYSTEM_PLATFORM_H_
#define RECORDS_APP_SYSTEM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace records_app::platform {

// The working directory as an absolute path, or none.
std::optional<std::string> working_directory();

// The file that `path` names once symbolic links are followed, as opening it
// would follow them; it need not exist (a dangling link names its target).
// None for a loop of links or a link that cannot be read.
std::optional<std::string> final_path(const std::string& path);

// Opens the existing file at `path` for writing, neither creating nor
// truncating it, and never blocking: a FIFO without a reader refuses, as do
// a directory and a read-only file. Gives -1 when it cannot, with `missing`
// set when there is no file of that name.
int open_for_writing(const std::string& path, bool& missing);

// Creates the file at `path`, or opens the one there, for writing in place.
int create_for_writing(const std::string& path);

// True when a new file renamed over this open one takes nothing that
// writing into it would keep: it is a regular file with no other link.
bool may_replace(int fd);

// Creates a new, empty file in `directory` (which ends in '/') whose name is
// no longer than "backup.txt", so that a path that fits leaves room for it.
// Gives its descriptor and sets `path`, or gives -1.
int create_temporary(const std::string& directory, std::string& path);

// Gives the temporary file `fd` what the file `old_fd` would lose by being
// replaced: its owner, group and mode. False when that cannot be done.
bool take_identity(int fd, int old_fd);

// Gives the temporary file `fd` the mode a newly created file would get.
void give_new_file_mode(int fd);

// Puts the file `from` in place of `to`, which exists when `replacing`.
bool replace(const std::string& from, const std::string& to, bool replacing);

// Empties a file opened for writing; a FIFO or a device is left as it is.
bool truncate(int fd);

bool write_all(int fd, std::string_view bytes);

// Flushes the file's content to the disk.
bool sync(int fd);

// Starts writing `length` bytes at `offset` of the file to the disk, without
// waiting; where the system has no such call it does nothing. Only a hint:
// sync() still makes the content durable, and sooner for it.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length);

bool close(int fd);

void remove(const std::string& path);

// Opens a regular file for reading; -1 when it cannot be opened or is no
// regular file. Never blocks on a FIFO.
int open_regular_file(const std::string& path);

// Up to `size` bytes; 0 at the end, -1 on an error.
std::ptrdiff_t read_some(int fd, char* buffer, std::size_t size);

// While held, a request to end the process (SIGINT, SIGHUP, SIGTERM,
// SIGQUIT; a console control event on Windows) waits, and takes its usual
// effect once released. Held while a temporary file exists.
void hold_signals();
void release_signals();

// While held, a write to a file whose reader has gone fails instead of
// ending the process.
void hold_broken_pipe();
void release_broken_pipe();

// Memory for the large blocks of a long list (system/huge_pages.h).

// `size` bytes of zeros, `size` a multiple of `huge_page`, which is a power
// of two; aligned to huge_page_alignment(huge_page) and marked for huge
// pages where the system takes such a request. Gives nullptr when memory
// has run out.
void* map_huge_pages(std::size_t size, std::size_t huge_page) noexcept;

// Gives back what map_huge_pages gave, with the size it was asked for.
void unmap_huge_pages(void* pages, std::size_t size) noexcept;

// What map_huge_pages aligns to: `huge_page`, or the system's own unit
// where it gives no huge pages to a user.
std::size_t huge_page_alignment(std::size_t huge_page) noexcept;

// Makes `path` a path as this system writes it: on Windows, where both
// separators name the same place, every '\\' becomes '/'; elsewhere a
// backslash is a byte of a name and stays.
void use_one_separator(std::string& path);

}  // namespace records_app::platform

#endif  // RECORDS_APP_SYSTEM_PLATFORM_H_
