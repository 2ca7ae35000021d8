// Drops a file's pages from the kernel's page cache, so that the next read comes from the disk as
// the first read after a reboot would. Dirty pages are written first (they cannot be dropped);
// returns the share of the file's pages still cached afterwards (0 when the drop worked), so a
// bench can say whether its figure is cold or warm.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace benchsupport {

inline double dropFromFileCache(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) return 1;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  double cached = 1;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size <= 0) {
    cached = 0;
  } else if (void* map = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
             map != MAP_FAILED) {
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<unsigned char> in((static_cast<size_t>(size) + page - 1) / page);
    if (::mincore(map, static_cast<size_t>(size), in.data()) == 0) {
      size_t n = 0;
      for (unsigned char c : in) n += c & 1;
      cached = static_cast<double>(n) / static_cast<double>(in.size());
    }
    ::munmap(map, static_cast<size_t>(size));
  }
  ::close(fd);
  return cached;
}

}  // namespace benchsupport
