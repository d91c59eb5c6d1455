// File streams over the buffered file functions, their handles, and the end
// of the program on a stream error that nobody catches.
#include "stream.h"

#include <cerrno>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "folders.h"
#include "program.h"
#include "system/system.h"

namespace {
// Open streams by handle. The map owns them, and lastHandle only grows, so no handle is reused.
// Close, below, closes a stream but keeps its entry.
std::map<int, std::unique_ptr<TStream>> streams;
int lastHandle = 0;
// Set by InjectStreamFault. Write and Commit check it to fail as a full disk, a failed sync or a
// failed rename would.
TStreamFault injectedFault = TStreamFault::None;

// The terminate handler that was in place before raise installed endOnUncaughtStreamError.
std::terminate_handler previousTerminate = nullptr;

// Reached when a thrown error finds no handler.
[[noreturn]] void endOnUncaughtStreamError() {
  // Only a TStreamException ends through EndProgramWithError with its message. Any other
  // exception, or a terminate with none current, falls to the previous handler and then to abort.
  if (std::exception_ptr error = std::current_exception()) {
    try {
      std::rethrow_exception(error);
    } catch (const TStreamException &streamError) {
      EndProgramWithError(streamError.what());
    } catch (...) {
    }
  }
  if (previousTerminate)
    previousTerminate();
  std::abort();
}

// The terminate handler is installed by the first raise, not at startup, then the error is thrown.
template <typename TError> [[noreturn]] void raise() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    previousTerminate = std::set_terminate(endOnUncaughtStreamError);
  }
  throw TError();
}

// Pre-increment makes the first handle 1, which leaves 0 free for the Open functions to mean
// failure.
int keep(std::unique_ptr<TStream> stream) {
  streams[++lastHandle] = std::move(stream);
  return lastHandle;
}

// Accepts a leftover file only if its length is the expected one and its last tailBytes bytes pass
// tailAcceptable, or there is no such check. With length 1000 and 4 tail bytes, it reads bytes 996
// to 999.
bool isWhole(std::FILE *file, std::int64_t length, const TWholeFile &whole) {
  if (length != whole.length || static_cast<std::uint64_t>(length) < whole.tailBytes)
    return false;
  std::vector<unsigned char> tail(whole.tailBytes);
  if (std::fseek(file, static_cast<long>(length - static_cast<std::int64_t>(tail.size())),
                 SEEK_SET) != 0 ||
      std::fread(tail.data(), 1, tail.size(), file) != tail.size())
    return false;
  return whole.tailAcceptable == nullptr || whole.tailAcceptable(tail.data());
}

} // namespace

// Loops because Read may return fewer bytes than asked. A zero return, from end of file, a closed
// stream or the wrong mode, throws, with the buffer partly filled.
void TStream::ReadBytes(void *buffer, std::size_t count) {
  auto *at = static_cast<unsigned char *>(buffer);
  while (count > 0) {
    std::size_t got = Read(at, count);
    if (got == 0)
      raise<TStreamReadException>();
    at += got;
    count -= got;
  }
}

// Like ReadBytes: short writes are retried, and a zero return throws TStreamWriteException.
void TStream::WriteBytes(const void *buffer, std::size_t count) {
  auto *at = static_cast<const unsigned char *>(buffer);
  while (count > 0) {
    std::size_t taken = Write(at, count);
    if (taken == 0)
      raise<TStreamWriteException>();
    at += taken;
    count -= taken;
  }
}

// Always four bytes, in whatever order LoadInt and StoreInt agree on.
std::int32_t TStream::ReadInt() {
  unsigned char bytes[4];
  ReadBytes(bytes, 4);
  return LoadInt(bytes);
}

void TStream::WriteInt(std::int32_t value) {
  unsigned char bytes[4];
  StoreInt(bytes, value);
  WriteBytes(bytes, 4);
}

TCStream::TCStream(std::FILE *file, int mode, std::int64_t size) : file(file) {
  this->mode = mode;
  _size = size;
}

TCStream::~TCStream() {
  Close();
}

// A closed stream or one not opened for reading returns 0, which ReadBytes turns into an
// exception.
std::size_t TCStream::Read(void *buffer, std::size_t count) {
  if (!file || (mode & kStreamReading) == 0)
    return 0;
  std::size_t got = std::fread(buffer, 1, count, file);
  _pos += static_cast<std::int64_t>(got);
  return got;
}

std::size_t TCStream::Write(const void *buffer, std::size_t count) {
  if (!file || (mode & kStreamWriting) == 0)
    return 0;
  // An injected fault writes nothing, marks the stream failed and sets errno as a full disk would.
  if (injectedFault == TStreamFault::Write) {
    writeFailed = true;
    errno = ENOSPC;
    return 0;
  }
  std::size_t taken = std::fwrite(buffer, 1, count, file);
  // A short write marks the stream so that Commit refuses to replace the target with it.
  if (taken < count)
    writeFailed = true;
  _pos += static_cast<std::int64_t>(taken);
  // The size follows the furthest position written.
  if (_pos > _size)
    _size = _pos;
  return taken;
}

void TCStream::Flush() {
  if (file)
    std::fflush(file);
}

// Resets all state, so a second Close returns at once and later reads and writes fail as on any
// closed stream.
void TCStream::Close() {
  if (!file)
    return;
  if (!temporaryName.empty())
    CloseAndDiscard(file, temporaryName); // never committed: the target keeps its old bytes
  else
    std::fclose(file);
  file = nullptr;
  temporaryName.clear();
  _pos = 0;
  _size = 0;
  mode = 0;
}

void TCStream::ReplaceOnCommit(std::string temporary, std::string target) {
  temporaryName = std::move(temporary);
  targetName = std::move(target);
}

// Does nothing on a closed stream or one not opened for replacing. Otherwise the steps run in
// order: no earlier failed write, a flush, no stream error, a sync to disk, then the rename over
// the target. The first step that fails discards the temporary file. Either way the stream ends
// closed, and a failure throws.
void TCStream::Commit() {
  if (!file || temporaryName.empty())
    return;
  // Only a file that is whole on the disk may take the target's name.
  bool whole = !writeFailed && std::fflush(file) == 0 && std::ferror(file) == 0;
  whole = whole && injectedFault != TStreamFault::Sync && FlushToDisk(file);
  if (whole && injectedFault != TStreamFault::Rename)
    whole = CloseAndReplace(file, temporaryName, targetName);
  else {
    CloseAndDiscard(file, temporaryName);
    whole = false;
  }
  file = nullptr;
  temporaryName.clear();
  _pos = 0;
  _size = 0;
  mode = 0;
  if (!whole)
    raise<TStreamWriteException>();
}

// Returns 0 when the file cannot be opened, with no handle taken.
int OpenForReading(const TText &path) {
  std::int64_t length = 0;
  std::FILE *file = OpenFileForReading(SavedFileName(path), length);
  if (!file)
    return 0;
  return keep(std::make_unique<TCStream>(file, kStreamReading, length));
}

// Recovery runs only when the plain open fails. AdoptReplacement may take a leftover replacement
// that isWhole accepts, and then the open is tried once more.
int OpenForReadingRecovering(const TText &path, const TWholeFile &whole) {
  if (const int stream = OpenForReading(path))
    return stream;
  AdoptReplacement(SavedFileName(path), [&whole](std::FILE *file, std::int64_t length) {
    return isWhole(file, length, whole);
  });
  return OpenForReading(path);
}

int OpenForWriting(const TText &path) {
  std::FILE *file = OpenFileForWriting(SavedFileNameForWriting(path));
  if (!file)
    return 0;
  return keep(std::make_unique<TCStream>(file, kStreamWriting, 0));
}

int OpenForReplacing(const TText &path) {
  const std::string target = SavedFileNameForWriting(path);
  // What an earlier copy of the game left when it stopped mid-save goes now.
  RemoveStaleReplacements(target);
  // Writes go to this temporary file; only Commit moves it into the target's place, and Close
  // without Commit discards it.
  std::string temporary;
  std::FILE *file = OpenReplacement(target, temporary);
  if (!file)
    return 0;
  auto stream = std::make_unique<TCStream>(file, kStreamWriting, 0);
  stream->ReplaceOnCommit(temporary, target);
  return keep(std::move(stream));
}

TStream *StreamFromHandle(int stream) {
  auto found = streams.find(stream);
  return found == streams.end() ? nullptr : found->second.get();
}

namespace {
TStream &streamOrClosed(int stream) {
  // Reads and writes on no stream fail like those on a closed one.
  static TCStream closed(nullptr, 0, 0);
  TStream *found = StreamFromHandle(stream);
  return found ? *found : closed;
}
} // namespace

std::int32_t ReadInt(int stream) {
  return streamOrClosed(stream).ReadInt();
}

void WriteInt(int stream, std::int32_t value) {
  streamOrClosed(stream).WriteInt(value);
}

void ReadBytes(int stream, void *buffer, std::size_t count) {
  streamOrClosed(stream).ReadBytes(buffer, count);
}

void WriteBytes(int stream, const void *buffer, std::size_t count) {
  streamOrClosed(stream).WriteBytes(buffer, count);
}

void Flush(int stream) {
  streamOrClosed(stream).Flush();
}

// Only a TCStream can commit. An unknown handle does nothing here and throws nothing.
void Commit(int stream) {
  if (auto *c = dynamic_cast<TCStream *>(StreamFromHandle(stream)))
    c->Commit();
}

void Close(int stream) {
  // The closed stream keeps its handle, so that a second Close finds it closed.
  streamOrClosed(stream).Close();
}

// Stays in force for every stream until set back to TStreamFault::None.
void InjectStreamFault(TStreamFault fault) {
  injectedFault = fault;
}
