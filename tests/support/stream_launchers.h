// Launchers (RunOptions::launcher) that hand the program the standard
// streams a parent may leave it, opened before the program starts: one
// named pipe through one open file left non-blocking, as a parent that
// shares a non-blocking pipe with its child leaves it (`studrec >pipe 2>&1`
// then makes both streams non-blocking), which the test reads from a
// reader of its own (a StalledReader) when it likes; a pipe whose reader
// has gone; files by name; the shell's own redirections. The launchers
// are perl and sh, which every Debian system has.
#ifndef STUDREC_TESTS_SUPPORT_STREAM_LAUNCHERS_H_
#define STUDREC_TESTS_SUPPORT_STREAM_LAUNCHERS_H_

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

// A launcher that runs the program with the descriptors in `streams`
// ("1", "2" or "12") on the named pipe at `path`, opened once for writing
// and made non-blocking.
inline std::vector<std::string> onNonBlockingPipe(const std::string& path,
                                                  const std::string& streams) {
  const std::string script =
      "my ($path, $streams) = splice(@ARGV, 0, 2);"
      "sysopen(my $pipe, $path, O_WRONLY) or exit 125;"
      "fcntl($pipe, F_SETFL, fcntl($pipe, F_GETFL, 0) | O_NONBLOCK)"
      " or exit 125;"
      "POSIX::dup2(fileno($pipe), $_) or exit 125 for split //, $streams;"
      "exec { $ARGV[0] } @ARGV; exit 127;";
  return {"perl", "-MPOSIX", "-MFcntl", "-e", script, path, streams};
}

// A launcher that runs the program with the descriptors in `streams` on
// one pipe whose reader has gone.
inline std::vector<std::string> onBrokenPipe(const std::string& streams) {
  const std::string script =
      "my $streams = shift @ARGV;"
      "pipe(my $reader, my $writer) or exit 125; close $reader;"
      "POSIX::dup2(fileno($writer), $_) or exit 125 for split //, $streams;"
      "exec { $ARGV[0] } @ARGV; exit 127;";
  return {"perl", "-MPOSIX", "-e", script, streams};
}

// A launcher that runs the program with standard output going to the file
// `out` and standard error to `err`, opened by name.
inline std::vector<std::string> streamsTo(const std::string& out,
                                          const std::string& err) {
  return {
      "sh", "-c", "out=$1 err=$2; shift 2; exec \"$@\" >\"$out\" 2>\"$err\"",
      "sh", out,  err};
}

// A launcher that runs the program in the shell with `redirections` as
// they would be typed after it, such as "2>>store.dat", made in the run's
// folder.
inline std::vector<std::string> inShell(const std::string& redirections) {
  return {"sh", "-c", "exec \"$@\" " + redirections, "sh"};
}

// Fills the named pipe at `path`, whose reader holds it open, until it can
// take no more; returns how many bytes that took.
inline std::string::size_type fillPipe(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  const std::string page(4096, '.');
  std::string::size_type filled = 0;
  // Whole pages while they fit, then single bytes into the last one.
  for (std::string::size_type size : {page.size(), std::string::size_type{1}}) {
    for (ssize_t n;
         (n = write(fd, page.data(), size)) > 0 || (n < 0 && errno == EINTR);) {
      if (n > 0) filled += static_cast<std::string::size_type>(n);
    }
  }
  close(fd);
  return filled;
}

#endif  // STUDREC_TESTS_SUPPORT_STREAM_LAUNCHERS_H_
