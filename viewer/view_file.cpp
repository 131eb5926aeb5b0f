// SPDX-License-Identifier: MIT
#include "viewer/view_file.h"

#include <algorithm>
#include <cstring>

#include "host/dos/dos_codes.h"
#include "host/dos/io_result.h"
#include "host/dos/paths.h"
#include "host/dos/piped_text.h"
#include "host/dos/program_face.h"
#include "logbook/log_format.h"

namespace {

// The first byte of this value ends the text: TextEnd stops just before it, even when the file
// goes on.
constexpr char EndMark = 26;

// Keeps the earliest mark seen, since reads come in any order: with one known at 900, a read from
// 500 that holds one at its byte 20 moves the mark to 520. A mark further on changes nothing.
void NoteMark(std::int64_t offset, const char* bytes, std::size_t length) {
  const void* mark = std::memchr(bytes, EndMark, length);
  if (mark == nullptr) return;
  const std::int64_t at = offset + (static_cast<const char*>(mark) - bytes);
  ViewedFile& viewed = Viewed();
  if (viewed.markAt < 0 || at < viewed.markAt) viewed.markAt = at;
}

// Drops each block that reaches past `from`. With blocks of B bytes and `from` at 2B, the block at
// B stays, as it ends exactly there, and the one at 2B goes.
void DropBlocks(std::int64_t from) {
  for (CacheBlock& block : Viewed().blocks) {
    if (block.offset >= 0 && block.offset + static_cast<std::int64_t>(CacheBlockBytes) > from) block.offset = -1;
  }
}

// The file is shorter than it was: what stood beyond is gone, and what was worked out from
// the old bytes is stale.
void Shrink(std::int64_t size) {
  ViewedFile& viewed = Viewed();
  viewed.size = size;
  // A mark at or past the new end stood in bytes that are gone; one before it still holds.
  if (viewed.markAt >= size) viewed.markAt = -1;
  // TopDay compares this number with the one it kept and starts afresh when they differ. Growth
  // leaves it alone, because the old bytes still stand.
  ++viewed.generation;
  DropBlocks(0);
}

// Reads `length` bytes of the file from `offset` into `out`; gives the count. A failed read
// ends the text where it failed; a read short of the `promised` bytes that the known size
// promised means the file ends there now; a mark among the bytes is noted.
std::size_t ReadNoting(std::int64_t offset, char* out, std::size_t length, std::size_t promised) {
  long got = ReadPositioned(Viewed().file, offset, out, length);
  if (got < 0) {
    (void)IoResult();
    got = 0;
  }
  const auto count = static_cast<std::size_t>(got);
  // Both tests are needed: a block at the file's end is short by nature, and only a read that
  // falls below what was promised shows a file cut since its size was asked.
  if (count < promised && offset + got < Viewed().size) Shrink(offset + got);
  NoteMark(offset, out, count);
  return count;
}

// Gives the block at `blockOffset`, a multiple of CacheBlockBytes, from the cache or read over a
// block chosen by its last use. The pointer holds only until the next load, which may reuse the
// same block.
CacheBlock* LoadBlock(std::int64_t blockOffset) {
  ViewedFile& viewed = Viewed();
  CacheBlock* victim = &viewed.blocks[0];
  for (CacheBlock& block : viewed.blocks) {
    if (block.offset == blockOffset) {
      block.lastUse = ++viewed.uses;
      return &block;
    }
    if (block.offset < 0 || block.lastUse < victim->lastUse) victim = &block;
  }
  // What the known size says this block holds: the full block inside the file, the rest at its
  // end, 0 beyond it.
  const std::int64_t known = std::clamp<std::int64_t>(viewed.size - blockOffset, 0, CacheBlockBytes);
  victim->length = ReadNoting(blockOffset, victim->bytes, CacheBlockBytes, static_cast<std::size_t>(known));
  // Set only after the read, because a read that finds the file shorter drops every block, and
  // this one would be lost with them.
  victim->offset = blockOffset;
  victim->lastUse = ++viewed.uses;
  return victim;
}

}  // namespace

ViewedFile& Viewed() {
  static ViewedFile viewed;
  return viewed;
}

Text255 DefaultViewName() {
  if (HostFace()) return Text255(LogPathIn(LogFolderFromEnvironment(), DefaultLogName));
  // No separator is put between the two here, so the directory has to bring its own.
  Text255 name(LogDirectoryFromEnvironment());
  name.Append(DefaultLogName);
  return name;
}

bool ViewedNameOf(std::string_view word, Text255& name) {
  if (!HostFace()) {
    name.Assign(word);
    return word.size() <= Text255::capacity;
  }
  // The length is checked on the whole path, not on the word typed, so a short word can still be
  // too long. `name` is then left as it was.
  const std::string path = HostPathOfArgument(word);
  if (path.size() > Text255::capacity) return false;
  name.Assign(path);
  return true;
}

// The name alone is not enough: while no piped text is kept, a file of that name is opened as any
// other.
bool IsPipedText(std::string_view name) { return name == PipedTextName && PipedTextKept(); }

// The old file is given up before the new one is tried, so a failure leaves the new name with an
// empty text. SwitchFile therefore probes first.
OpenResult OpenViewedFile(std::string_view name) {
  ViewedFile& viewed = Viewed();
  ClosePositioned(viewed.file);
  viewed.name.Assign(name);
  Shrink(0);  // nothing of the file is known yet

  OpenResult result;
  if (IsPipedText(name)) {
    result.hostErr = ReopenPipedText(viewed.file);
    if (result.hostErr != 0) result.code = DosErrorFromErrno(result.hostErr);
  } else {
    OpenPositioned(viewed.file, name, &result.notAFile);
    const IoFailure failure = IoResultAndCause();
    result.code = failure.code;
    result.hostErr = failure.hostErr;
  }
  if (result.code != 0) return result;
  viewed.size = PositionedSize(viewed.file);
  if (viewed.size < 0) {
    result.code = IoResult();
    ClosePositioned(viewed.file);
    viewed.size = 0;
    return result;
  }
  // A mark near either end (an editor's, at the very end) is known before anything is shown.
  if (viewed.size > 0) {
    LoadBlock(0);
    // The 1 taken off matters when the size is a whole number of blocks: at 2B it gives the block
    // at B, not the empty one at 2B.
    LoadBlock((viewed.size - 1) / CacheBlockBytes * CacheBlockBytes);
  }
  return result;
}

// Opens the name on a handle of its own and closes it again, so the file shown, its cache and its
// generation stay untouched.
OpenResult ProbeViewedFile(std::string_view name) {
  OpenResult result;
  if (IsPipedText(name)) return result;
  PositionedFile file;
  OpenPositioned(file, name, &result.notAFile);
  const IoFailure failure = IoResultAndCause();
  result.code = failure.code;
  result.hostErr = failure.hostErr;
  ClosePositioned(file);
  return result;
}

OpenResult OpenPipedText() {
  ViewedFile& viewed = Viewed();
  ClosePositioned(viewed.file);
  viewed.name.Assign(PipedTextName);
  Shrink(0);
  OpenResult result;
  result.hostErr = StartPipedText(viewed.file);
  if (result.hostErr != 0) result.code = DosErrorFromErrno(result.hostErr);
  // The text starts empty; RefreshViewedFile takes in what arrives as the size grows.
  viewed.size = 0;
  return result;
}

// Only the cached bytes go; size, mark and generation stay.
void ForgetReadBytes() { DropBlocks(0); }

bool ViewedNameMoved() { return Viewed().name.View() != PipedTextName && PositionedNameMoved(Viewed().file, Viewed().name); }

std::string ViewedHostPath() {
  const HostPath host = MapDosPath(Viewed().name);
  return host.error == 0 ? host.path : std::string(Viewed().name.View());
}

Text40 OpenFailureReason(const OpenResult& result) {
  Text40 reason;
  if (result.notAFile) {
    reason.Assign("not a regular file");
    return reason;
  }
  switch (result.code) {
    case DosCode::FileNotFound: reason.Assign("file not found"); break;
    case DosCode::PathNotFound: reason.Assign("path not found"); break;
    case DosCode::TooManyOpenFiles: reason.Assign("too many open files"); break;
    case DosCode::AccessDenied: reason.Assign("access denied"); break;
    default:
      reason.Assign("error ");
      AppendNumber(reason, result.code);
  }
  return reason;
}

Text255 OpenFailureMessage(std::string_view name, const OpenResult& result) {
  Text255 message("ERROR Not able to open ");
  message.Append(name);
  message.Append(" (");
  message.Append(OpenFailureReason(result));
  message.Append(')');
  return message;
}

// Worked out anew at each call, since any read may find a mark or a shorter file. An end kept
// across a read can be stale.
std::int64_t TextEnd() {
  const ViewedFile& viewed = Viewed();
  return viewed.markAt >= 0 ? std::min(viewed.markAt, viewed.size) : viewed.size;
}

// Copies block by block and gives the count, which is below `length` only when the text ends
// first.
std::size_t ReadText(std::int64_t offset, char* out, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const std::int64_t at = offset + static_cast<std::int64_t>(done);
    if (at >= TextEnd()) break;
    const std::int64_t blockOffset = at / CacheBlockBytes * CacheBlockBytes;
    const CacheBlock* block = LoadBlock(blockOffset);
    // The block's load may have found a mark or a shorter file: the end is asked again.
    const std::int64_t end = std::min(TextEnd(), blockOffset + static_cast<std::int64_t>(block->length));
    if (at >= end) break;
    const std::size_t n = std::min(length - done, static_cast<std::size_t>(end - at));
    std::memcpy(out + done, block->bytes + (at - blockOffset), n);
    done += n;
  }
  return done;
}

// Reads past the block cache, so a long scan does not push out the page's blocks. The bytes lie in
// one shared buffer that the next call overwrites.
ScanChunk ReadScanChunk(std::int64_t offset, std::size_t length) {
  char* buffer = Viewed().scan;
  length = std::min(length, sizeof Viewed().scan);
  const std::int64_t end = TextEnd();
  if (offset >= end) return {};
  length = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), end - offset));
  const std::size_t got = ReadNoting(offset, buffer, length, length);
  // The read itself may have found a mark: 500 bytes from 1000 with a mark at 1200 give 200.
  const std::int64_t shown = std::clamp<std::int64_t>(TextEnd() - offset, 0, static_cast<std::int64_t>(got));
  return {buffer, static_cast<std::size_t>(shown)};
}

bool RefreshViewedFile() {
  ViewedFile& viewed = Viewed();
  const std::int64_t before = TextEnd();
  const std::int64_t size = PositionedSize(viewed.file);
  if (size < 0) {
    (void)IoResult();
    return false;
  }
  // A smaller size makes everything known stale, while growth costs only the blocks from the old
  // end on.
  if (size < viewed.size) {
    Shrink(size);
  } else if (size > viewed.size) {
    // The block that held the old end holds only part of what is there now.
    DropBlocks(viewed.size / CacheBlockBytes * CacheBlockBytes);
    viewed.size = size;
  }
  // Tells whether the text's end moved, not the file's: bytes added after a known mark give false.
  return TextEnd() != before;
}
