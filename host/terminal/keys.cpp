#include "host/terminal/keys.h"

namespace {
constexpr std::uint8_t Esc = 0x1B;
}

void KeyDecoder::Push(int key) {
  if (queueLength_ == 4) return;  // cannot happen: one byte finishes at most two keys
  queue_[(queueHead_ + queueLength_) % 4] = key;
  ++queueLength_;
}

int KeyDecoder::Next() {
  if (queueLength_ == 0) return KeyNone;
  int key = queue_[queueHead_];
  queueHead_ = (queueHead_ + 1) % 4;
  --queueLength_;
  return key;
}

bool KeyDecoder::Pending() const { return state_ != State::Ground || utf8Decoder_.Pending(); }

void KeyDecoder::Ground(std::uint8_t byte) {
  if (utf8_ && (byte >= 0x80 || utf8Decoder_.Pending())) {
    char32_t points[2];
    int n = utf8Decoder_.Feed(byte, points);
    for (int i = 0; i < n; ++i) {
      if (points[i] < 0x80) {
        // The byte that broke a sequence is a key of its own.
        Ground(static_cast<std::uint8_t>(points[i]));
      } else {
        Push(Cp437FromCodePoint(points[i]));
      }
    }
    return;
  }
  switch (byte) {
    case '\r':
    case '\n':
      Push(KeyEnter);
      return;
    case 0x7F:
    case 0x08:
      Push(KeyBackspace);
      return;
    case 0x03:
      Push(KeyBreak);
      return;
    case Esc:
      state_ = State::Escape;
      return;
    default:
      break;
  }
  Push(byte < 0x20 ? static_cast<int>(KeyIgnored) : static_cast<int>(byte));
}

int KeyDecoder::CsiKey(std::uint8_t final) const {
  if (!csiPlain_) return KeyIgnored;
  switch (final) {
    case 'A':
      return KeyUp;
    case 'B':
      return KeyDown;
    case 'H':
      return KeyHome;
    case 'F':
      return KeyEnd;
    case '~':
      switch (csiParameter_) {
        case 1:
        case 7:
          return KeyHome;
        case 4:
        case 8:
          return KeyEnd;
        case 5:
          return KeyPageUp;
        case 6:
          return KeyPageDown;
        default:
          return KeyIgnored;
      }
    default:
      return KeyIgnored;
  }
}

void KeyDecoder::Feed(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      Ground(byte);
      return;
    case State::Escape:
      if (byte == '[') {
        state_ = State::Csi;
        csiParameter_ = 0;
        csiPlain_ = true;
      } else if (byte == 'O') {
        state_ = State::Ss3;
      } else if (byte == Esc) {
        Push(KeyEscape);  // the first Esc was alone; this one may start a sequence
      } else if (byte < 0x20 || byte == 0x7F) {
        // Esc and then a control key: the Esc was alone; the control key counts.
        state_ = State::Ground;
        Push(KeyEscape);
        Ground(byte);
      } else {
        state_ = State::Ground;  // Alt and a key: swallowed whole
        Push(KeyIgnored);
      }
      return;
    case State::Csi:
      if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::Ground;
        Push(CsiKey(byte));
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (byte >= '0' && byte <= '9' && csiParameter_ < 1000) {
          csiParameter_ = csiParameter_ * 10 + (byte - '0');
        } else if (byte < '0' || byte > '9') {
          csiPlain_ = false;
        }
      } else {
        // Not part of a sequence: the sequence is dropped, the byte counts as itself.
        state_ = State::Ground;
        Push(KeyIgnored);
        Ground(byte);
      }
      return;
    case State::Ss3:
      state_ = State::Ground;
      if (byte < 0x20 || byte == 0x7F) {
        Push(KeyIgnored);
        Ground(byte);
        return;
      }
      switch (byte) {
        case 'A':
          Push(KeyUp);
          return;
        case 'B':
          Push(KeyDown);
          return;
        case 'H':
          Push(KeyHome);
          return;
        case 'F':
          Push(KeyEnd);
          return;
        default:
          Push(KeyIgnored);
          return;
      }
  }
}

void KeyDecoder::Timeout() {
  switch (state_) {
    case State::Escape:
      Push(KeyEscape);
      break;
    case State::Csi:
    case State::Ss3:
      break;  // a cut sequence: nothing of it becomes a key
    case State::Ground:
      if (utf8Decoder_.Pending()) Push('?');
      break;
  }
  state_ = State::Ground;
  utf8Decoder_.Reset();
}
