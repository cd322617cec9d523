// Test support: handles whose reads and writes keep their boundaries
// (sequenced-packet sockets on POSIX, a message-mode named pipe on
// Windows), so a test can script what each read from the system returns
// and see what each write handed over; and handles whose reads or writes
// all fail. The fuzz targets use it too. The system calls are in
// streams_posix.cc and streams_windows.cc.
#ifndef STUDREC_TESTS_SUPPORT_STREAMS_H_
#define STUDREC_TESTS_SUPPORT_STREAMS_H_

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "system.h"

class PacketPipe {
 public:
  PacketPipe();
  // Closing the reading end first frees a script that waits on a reader
  // who stopped early.
  ~PacketPipe() {
    closeReading();
    if (scripter_.joinable()) scripter_.join();
    closeWriteEnd();
  }
  PacketPipe(const PacketPipe&) = delete;
  PacketPipe& operator=(const PacketPipe&) = delete;

  sys::Handle readEnd() const { return read_; }
  sys::Handle writeEnd() const { return write_; }

  // Each string is what one read returns; after the last, reads return 0.
  // The packets are sent from a thread of their own as the reader takes
  // them, so that the pipe's buffer never limits how many there are.
  static void script(PacketPipe& pipe, std::vector<std::string> reads) {
    pipe.scripter_ = std::thread([&pipe, reads = std::move(reads)] {
      for (const std::string& r : reads) {
        if (!pipe.send(r)) break;
      }
      pipe.closeWriting();
    });
  }
  // `text` as the reads of a file: 512 bytes each.
  static void scriptFile(PacketPipe& pipe, std::string_view text) {
    std::vector<std::string> reads;
    for (std::size_t i = 0; i < text.size(); i += 512) {
      reads.emplace_back(text.substr(i, 512));
    }
    script(pipe, std::move(reads));
  }
  // One packet; false once the reader has closed its end. Any other
  // failure stops the test: a script that is not what it says proves
  // nothing. A read shorter than the packet takes its start; on POSIX the
  // rest is dropped, on Windows it is what the next read returns.
  bool send(std::string_view packet);
  // After what was sent, reads return 0. Made once.
  void closeWriting();

  // Every packet sent or write made and not yet read, one string each.
  std::vector<std::string> writes();

 private:
  void closeReading();
  void closeWriteEnd();

  sys::Handle read_ = sys::kNoHandle;
  sys::Handle write_ = sys::kNoHandle;
  bool writing_ = true;
  std::thread scripter_;
};

// A handle whose every read, or every write, fails, with the errno and the
// words it fails with: on POSIX a folder's reads (EISDIR) and the full
// device's writes (ENOSPC); on Windows a file opened only for writing, or
// only for reading (EACCES).
class FailingHandle {
 public:
  enum class Fails { reads, writes };
  explicit FailingHandle(Fails fails);
  ~FailingHandle();
  FailingHandle(const FailingHandle&) = delete;
  FailingHandle& operator=(const FailingHandle&) = delete;

  sys::Handle handle() const { return handle_; }
  int error() const { return error_; }
  const char* words() const { return words_; }

 private:
  sys::Handle handle_;
  int error_;
  const char* words_;
};

#endif  // STUDREC_TESTS_SUPPORT_STREAMS_H_
