#include "viewer/view_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "logbook/log_directory.h"

namespace {

constexpr char EndMark = 26;

void NoteMark(std::int64_t offset, const char* bytes, std::size_t length) {
  const void* mark = std::memchr(bytes, EndMark, length);
  if (mark == nullptr) return;
  const std::int64_t at = offset + (static_cast<const char*>(mark) - bytes);
  ViewedFile& viewed = Viewed();
  if (viewed.markAt < 0 || at < viewed.markAt) viewed.markAt = at;
}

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
  if (viewed.markAt >= size) viewed.markAt = -1;
  ++viewed.generation;
  DropBlocks(0);
}

// A read that came up short of what the known size promised: the file ends there now.
void NoteShortRead(std::int64_t offset, long got, std::size_t wanted) {
  const std::int64_t end = offset + (got < 0 ? 0 : got);
  if (static_cast<std::size_t>(got < 0 ? 0 : got) < wanted && end < Viewed().size) Shrink(end);
}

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
  const std::int64_t known = std::clamp<std::int64_t>(viewed.size - blockOffset, 0, CacheBlockBytes);
  long got = ReadPositioned(viewed.file, blockOffset, victim->bytes, CacheBlockBytes);
  if (got < 0) {
    (void)IoResult();  // a failed read ends the text where it failed
    got = 0;
  }
  NoteShortRead(blockOffset, got, static_cast<std::size_t>(known));
  victim->offset = blockOffset;
  victim->length = static_cast<std::size_t>(got);
  victim->lastUse = ++viewed.uses;
  NoteMark(blockOffset, victim->bytes, victim->length);
  return victim;
}

}  // namespace

ViewedFile& Viewed() {
  static ViewedFile viewed;
  return viewed;
}

Text80 DefaultViewName() {
  Text80 name = LogDirectoryFromEnvironment();
  name.Append(DefaultLogName);
  return name;
}

OpenResult OpenViewedFile(std::string_view name) {
  ViewedFile& viewed = Viewed();
  ClosePositioned(viewed.file);
  viewed.name.Assign(name);
  viewed.size = 0;
  viewed.markAt = -1;
  ++viewed.generation;
  DropBlocks(0);

  OpenResult result;
  OpenPositioned(viewed.file, name, &result.notAFile);
  result.code = IoResult();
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
    LoadBlock((viewed.size - 1) / CacheBlockBytes * CacheBlockBytes);
  }
  return result;
}

Text255 OpenFailureMessage(std::string_view name, const OpenResult& result) {
  Text255 message("ERROR Not able to open ");
  message.Append(name);
  if (result.notAFile) {
    message.Append(" (not a regular file)");
    return message;
  }
  switch (result.code) {
    case 2: message.Append(" (file not found)"); break;
    case 3: message.Append(" (path not found)"); break;
    case 4: message.Append(" (too many open files)"); break;
    case 5: message.Append(" (access denied)"); break;
    default: {
      char code[32];
      std::snprintf(code, sizeof code, " (error %d)", result.code);
      message.Append(code);
    }
  }
  return message;
}

std::int64_t TextEnd() {
  const ViewedFile& viewed = Viewed();
  return viewed.markAt >= 0 ? std::min(viewed.markAt, viewed.size) : viewed.size;
}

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

int TextByte(std::int64_t offset) {
  char byte = 0;
  if (offset < 0 || ReadText(offset, &byte, 1) != 1) return -1;
  return static_cast<unsigned char>(byte);
}

ScanChunk ReadScanChunk(std::int64_t offset, std::size_t length) {
  static char buffer[ScanChunkBytes + ScanSlackBytes];
  length = std::min(length, sizeof buffer);
  const std::int64_t end = TextEnd();
  if (offset >= end) return {};
  length = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(length), end - offset));
  long got = ReadPositioned(Viewed().file, offset, buffer, length);
  if (got < 0) {
    (void)IoResult();
    got = 0;
  }
  NoteShortRead(offset, got, length);
  NoteMark(offset, buffer, static_cast<std::size_t>(got));
  const std::int64_t shown = std::clamp<std::int64_t>(TextEnd() - offset, 0, got);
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
  if (size < viewed.size) {
    Shrink(size);
  } else if (size > viewed.size) {
    // The block that held the old end holds only part of what is there now.
    DropBlocks(viewed.size / CacheBlockBytes * CacheBlockBytes);
    viewed.size = size;
  }
  return TextEnd() != before;
}
