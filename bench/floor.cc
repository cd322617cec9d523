// The least a run of studrec must cost: the same system calls that the file
// format and the 512-byte buffers force, and no work between them. Reads its
// standard input to the end in 512-byte reads, writes `stdout-bytes` to
// standard output in 512-byte writes, and writes store.dat as a count line
// and `records` lines of 35 bytes, one write each, spread evenly among the
// reads as the program's own calls are, and syncs store.dat at the end.
//
//   studrec_floor RECORDS STDOUT-BYTES < input > /dev/null
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kBlock = 512;

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) {
      std::perror("studrec_floor: write");
      std::exit(1);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: studrec_floor RECORDS STDOUT-BYTES\n");
    return 2;
  }
  const long long records = std::atoll(argv[1]);
  long long outLeft = std::atoll(argv[2]);
  struct stat st;
  if (fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "studrec_floor: standard input must be a file\n");
    return 2;
  }
  const long long reads = (st.st_size + kBlock - 1) / kBlock;
  const long long writes = (outLeft + kBlock - 1) / kBlock;
  int file =
      ::open("store.dat", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) {
    std::perror("studrec_floor: store.dat");
    return 1;
  }
  char in[kBlock];
  char out[kBlock];
  std::memset(out, 'x', sizeof out);
  char line[35];
  std::memset(line, ' ', sizeof line);
  line[33] = '\r';
  line[34] = '\n';

  std::string count = std::to_string(records) + "\r\n";
  writeAll(file, count.data(), count.size());
  long long readsDone = 0;
  long long writesDone = 0;
  bool ended = false;
  // After record i, the share (i + 1) / records of the reads and of the
  // output writes has been made, as when the program works through its
  // input at an even pace.
  for (long long i = 0; i <= records; ++i) {
    const long long share = records > 0 ? i + 1 : 1;
    const long long of = records > 0 ? records + 1 : 1;
    while (!ended && readsDone * of < reads * share) {
      ssize_t n = ::read(STDIN_FILENO, in, sizeof in);
      ++readsDone;
      ended = n <= 0;
    }
    while (writesDone * of < writes * share) {
      std::size_t n = outLeft < static_cast<long long>(kBlock)
                          ? static_cast<std::size_t>(outLeft)
                          : kBlock;
      writeAll(STDOUT_FILENO, out, n);
      outLeft -= static_cast<long long>(n);
      ++writesDone;
    }
    if (i < records) writeAll(file, line, sizeof line);
  }
  // The read that finds the end of the input.
  while (!ended) ended = ::read(STDIN_FILENO, in, sizeof in) <= 0;
  // The program syncs store.dat once, before it reports success.
  if (::fdatasync(file) != 0) {
    std::perror("studrec_floor: fdatasync");
    return 1;
  }
  return ::close(file) == 0 ? 0 : 1;
}
