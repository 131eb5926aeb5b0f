// SPDX-License-Identifier: MIT
// The key decoder, fed bytes as terminals send them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/keys.h"

namespace {

// '|' in a case's input stands for a quiet moment (the decoder's timeout), '%' for a pause
// (the bytes after it came in a later read).
std::vector<int> Decode(std::string_view bytes, bool utf8, const KeyTable* table = nullptr) {
  // One decoder serves the whole input, so an open paste or a half-read sequence carries over from
  // byte to byte. With no table passed, the keys come from the decoder's own rules alone.
  KeyDecoder decoder(utf8, table);
  std::vector<int> keys;
  const auto drain = [&] {
    // KeyNone is the answer for "nothing ready", so it ends the loop and can never stand in a list
    // of expected keys. The loop is needed because one byte can settle two keys: in "\xc3x" the x
    // breaks off the unfinished character and is a key itself, which gives '?' and then 'x'.
    for (int key = decoder.Next(); key != KeyNone; key = decoder.Next()) keys.push_back(key);
  };
  // Both marks are taken out here, so a case that goes through this helper cannot feed a real '|'
  // or '%' byte to the decoder.
  for (char c : bytes) {
    if (c == '|') {
      decoder.Timeout();
    } else if (c == '%') {
      decoder.Pause();
    } else {
      // char may be signed, and '\xe9' would then be a negative number. The cast gives 0xe9 on
      // either kind of platform.
      decoder.Feed(static_cast<std::uint8_t>(c));
    }
    // Asking after every byte and mark also checks that Next answers KeyNone in the middle of a
    // sequence without losing what is held: "\x1b[A" is drained three times and still gives the
    // single key KeyUp.
    drain();
  }
  // The input's end counts as a quiet moment, so held bytes get their verdict. Without this call a
  // last "\x1b" would stay in the decoder and EscAtTheEnd would see no key at all.
  decoder.Timeout();
  drain();
  return keys;
}

// A row of the table below. Its name becomes part of the test's name, so it must be unique and
// made of letters and digits only, as gtest asks.
struct KeyCase {
  const char* name;
  // A view made from a plain literal stops at the first zero byte, so the row that holds \x00
  // passes its length of 6. A hex escape takes in every hex digit after it: "\x1bB" would be read
  // as one number too large for a char, and this is why such literals are cut in two, as in "\x1b"
  // "B".
  std::string_view bytes;
  // False stands for the plain C set: well-formed UTF-8 still gives its character there, while any
  // other upper byte gives '?'.
  bool utf8;
  // Characters and named keys share one int: é arrives as 0x82, its code page 437 byte. KeyIgnored
  // and no key at all are different results. A complete sequence without a use gives KeyIgnored,
  // as "\x1b[25~" does, but one cut by a quiet moment leaves nothing, so "\x1b[12|x" gives just
  // 'x'.
  std::vector<int> keys;
};

class KeyDecoderTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderTest, GivesTheKeys) {
  const KeyCase& c = GetParam();
  // The whole list is compared, so a key too many fails a case just as a missing one does, and so
  // does a wrong order.
  EXPECT_EQ(Decode(c.bytes, c.utf8), c.keys);
}

// Some numbers in the rows follow from the protocols. The function key codes skip 16 and 22, so 15
// is KeyF1 + 4, 17 is KeyF1 + 5 and 23 is KeyF1 + 10. In SGR mouse reports 64 is wheel up and 65
// wheel down, and modifiers are added on top: 68 is 64 + 4 and still up, 81 is 65 + 16 and still
// down. The older X10 form adds 32 to each value, so '`' (96) is 64, 'a' (97) is 65 and 'p' (112)
// is 64 + 16.
const KeyCase kKeyCases[] = {
    {"Printable", "ab Z~", true, {'a', 'b', ' ', 'Z', '~'}},
    {"EnterAsCrOrLf", "a\rb\n", true, {'a', KeyEnter, 'b', KeyEnter}},
    {"BackspaceAsDelOrCtrlH", "\x7f\x08", true, {KeyBackspace, KeyBackspace}},
    {"CtrlCIsBreak", "\x03", true, {KeyBreak}},
    {"EscAloneAfterQuiet", "a\x1b|b", true, {'a', KeyEscape, 'b'}},
    {"EscAtTheEnd", "\x1b", true, {KeyEscape}},
    {"TwoEscs", "\x1b\x1b|", true, {KeyEscape, KeyEscape}},
    {"OtherControlsAsTheirOwnKeys", std::string_view("\x01\x02\x00\x09\x7f\x06", 6), true,
     {ControlKey('A'), ControlKey('B'), KeyControl, ControlKey('I'), KeyBackspace, ControlKey('f')}},
    {"CtrlZSuspendsCtrlLRedraws", "a\x1a\x0c", true, {'a', KeySuspend, KeyRedraw}},
    {"ArrowsForTheViewer", "\x1b[A\x1b[B\x1bOA\x1bOB", true, {KeyUp, KeyDown, KeyUp, KeyDown}},
    {"LeftAndRight", "\x1b[C\x1b[D\x1bOC\x1bODx", true, {KeyRight, KeyLeft, KeyRight, KeyLeft, 'x'}},
    {"InsertAndDelete", "\x1b[2~\x1b[3~x", true, {KeyInsert, KeyDelete, 'x'}},
    {"PageKeys", "\x1b[5~\x1b[6~", true, {KeyPageUp, KeyPageDown}},
    {"HomeAndEndForms", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", true,
     {KeyHome, KeyEnd, KeyHome, KeyEnd, KeyHome, KeyEnd, KeyHome, KeyEnd}},
    {"FunctionKeys", "\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~x", true,
     {KeyF1, KeyF1 + 3, KeyF1, KeyF1 + 4, KeyF1 + 5, KeyF1 + 9, KeyF1 + 10, KeyF12, 'x'}},
    {"LinuxConsoleFunctionKeys", "\x1b[[A\x1b[[Ex", true, {KeyF1, KeyF1 + 4, 'x'}},
    {"LinuxConsoleFormCutByAQuietMoment", "\x1b[[|Ax", true, {'A', 'x'}},
    {"RxvtShiftedKeysEndAtTheDollar", "\x1b[23$x\x1b[2$y", true, {KeyIgnored, 'x', KeyIgnored, 'y'}},
    {"RxvtControlledKeys", "\x1b[5^\x1b[2@x", true, {KeyIgnored, KeyIgnored, 'x'}},
    {"KeypadWithModifiersSwallowed", "\x1bO5P\x1bO2Ax", true, {KeyIgnored, KeyIgnored, 'x'}},
    {"OtherFunctionKeysSwallowed", "\x1b[25~\x1b[34~\x1b[99~x", true, {KeyIgnored, KeyIgnored, KeyIgnored, 'x'}},
    {"AltWithAUtf8CharacterSwallowsIt", "\x1b\xc3\xa9x\x1b\xe2\x96\x91y", true, {KeyIgnored, 'x', KeyIgnored, 'y'}},
    {"AltWithABrokenUtf8Character", "\x1b\xc3x", true, {KeyIgnored, 'x'}},
    {"AltOutsideUtf8", "\x1b\xe9x", false, {KeyIgnored, 'x'}},
    {"ModifiedArrowSwallowed", "\x1b[1;5A\x1b[1;2Hx", true, {KeyIgnored, KeyIgnored, 'x'}},
    {"PrivateSequenceSwallowed", "\x1b[?1;2c\x1b[>0;95;0cx", true, {KeyIgnored, KeyIgnored, 'x'}},
    {"AltAndALetter", "\x1bxy\x1b" "B\x1bz", true, {AltKey('x'), 'y', AltKey('b'), AltKey('z')}},
    {"AltAndOtherCharactersSwallowed", "\x1b.\x1b" "1\x1b x", true, {KeyIgnored, KeyIgnored, KeyIgnored, 'x'}},
    {"AltBackspaceAsDelOrCtrlH", "\x1b\x7f\x1b\x08x", true, {KeyAltBackspace, KeyAltBackspace, 'x'}},
    {"ControlLeftAndRight", "\x1b[1;5D\x1b[1;5C\x1bOd\x1bOcx", true,
     {KeyControlLeft, KeyControlRight, KeyControlLeft, KeyControlRight, 'x'}},
    {"EscThenEnterKeepsEnter", "\x1b\r", true, {KeyEscape, KeyEnter}},
    {"CtrlCInsideASequenceStillBreaks", "\x1b[1\x03", true, {KeyIgnored, KeyBreak}},
    {"CtrlCAfterEscStillBreaks", "\x1b\x03", true, {KeyEscape, KeyBreak}},
    {"CutSequenceDropped", "\x1b[12|x", true, {'x'}},
    {"CutSs3Dropped", "\x1bO|x", true, {'x'}},
    {"LongSequenceSwallowedWhole", "\x1b[1111111111111111111111111111111111111111;2222222222~x", true, {KeyIgnored, 'x'}},
    {"Utf8Letters", "caf\xc3\xa9 \xc3\xbc", true, {'c', 'a', 'f', 0x82, ' ', 0x81}},
    {"Utf8ThreeBytes", "\xe2\x96\x91\xe2\x94\x80", true, {176, 196}},
    {"Utf8MissingFromTheCodePage", "\xe2\x82\xac\xf0\x9f\x98\x80", true, {'?', '?'}},
    {"Utf8ControlGlyphNeverAControlByte", "\xe2\x98\xba\xe2\x8c\x82", true, {'?', '?'}},
    {"Utf8C1ControlIsNoControl", "\xc2\x9b", true, {'?'}},
    {"BrokenUtf8ThenAscii", "\xc3x", true, {'?', 'x'}},
    {"BrokenUtf8ThenEnter", "\xe2\x96\r", true, {'?', KeyEnter}},
    {"BrokenUtf8ThenCtrlC", "\xc3\x03", true, {'?', KeyBreak}},
    {"BrokenUtf8ThenEsc", "\xc3\x1b[A", true, {'?', KeyUp}},
    {"LoneContinuationByte", "\x80x", true, {'?', 'x'}},
    {"OverlongFormIsBroken", "\xc0\xaf", true, {'?'}},
    {"CutUtf8AtQuiet", "\xe2\x96|x", true, {'?', 'x'}},
    {"CSetTakesValidUtf8", "caf\xc3\xa9", false, {'c', 'a', 'f', 0x82}},
    {"CSetOtherUpperBytesAreNoCharacters", "\x82x\xe9", false, {'?', 'x', '?'}},
    {"CSetControlsAsTheirOwnKeys", "\x02\x01\x1a", false, {ControlKey('B'), ControlKey('A'), KeySuspend}},
    // The terminal's reports
    {"SgrMouseReportsSwallowed", "a\x1b[<0;10;10M\x1b[<0;10;10m\x1b[<35;200;50Mb", true, {'a', KeyIgnored, KeyIgnored, KeyIgnored, 'b'}},
    {"SgrWheel", "\x1b[<64;1;1M\x1b[<65;80;25M", true, {KeyWheelUp, KeyWheelDown}},
    {"SgrWheelWithModifiers", "\x1b[<68;1;1M\x1b[<81;1;1M", true, {KeyWheelUp, KeyWheelDown}},
    {"SgrWheelFarOut", "\x1b[<64;12345;12345Mx", true, {KeyWheelUp, 'x'}},
    {"SgrWheelReleaseAndSidewaysIgnored", "\x1b[<64;1;1m\x1b[<66;1;1M\x1b[<640;1;1M", true, {KeyIgnored, KeyIgnored, KeyIgnored}},
    {"X10MouseReportsSwallowed", "a\x1b[M !!\x1b[M#\xff\xff" "b", true, {'a', KeyIgnored, KeyIgnored, 'b'}},
    {"X10Wheel", "\x1b[M`!!\x1b[Ma!!\x1b[Mp!!", true, {KeyWheelUp, KeyWheelDown, KeyWheelUp}},
    {"X10ReportOutsideUtf8", "\x1b[M \xe0\xe0x", false, {KeyIgnored, 'x'}},
    {"X10ReportCut", "\x1b[M !|x", true, {'x'}},
    {"OscReplyEndedByBel", "a\x1b]11;rgb:0000/0000/0000\x07" "b", true, {'a', KeyIgnored, 'b'}},
    {"OscReplyEndedBySt", "a\x1b]10;rgb:ffff/ffff/ffff\x1b\\b", true, {'a', KeyIgnored, 'b'}},
    {"OscWithUtf8AndLength", "\x1b]2;\xc3\xa9t\xc3\xa9 a long title well past any key's sequence of bytes\x07x", true, {KeyIgnored, 'x'}},
    {"DcsReply", "a\x1bP1$r0m\x1b\\b\x1bP>XTerm(379)\x1b\\c", true, {'a', KeyIgnored, 'b', KeyIgnored, 'c'}},
    {"StringCutByASequence", "\x1b]11;rgb\x1b[Ax", true, {KeyIgnored, KeyUp, 'x'}},
    {"StringCutByATypedControl", "\x1b]ab\rc\x1bPx\x03", true, {KeyIgnored, KeyEnter, 'c', KeyIgnored, KeyBreak}},
    {"StringCutByAQuietMoment", "\x1b]11;rg|x", true, {'x'}},
    {"FocusEvents", "a\x1b[I\x1b[Ob", true, {'a', KeyIgnored, KeyIgnored, 'b'}},
    {"CursorPositionReply", "a\x1b[24;80Rb\x1b[?1;2c", true, {'a', KeyIgnored, 'b', KeyIgnored}},
    // Bracketed paste
    {"PasteIsText", "\x1b[200~ab c\x1b[201~d", true, {KeyPasteStart, 'a', 'b', ' ', 'c', KeyPasteEnd, 'd'}},
    {"PastedLineEnds", "\x1b[200~a\r\rb\nc\r\nd\n\n\x1b[201~", true,
     {KeyPasteStart, 'a', KeyEnter, KeyEnter, 'b', KeyEnter, 'c', KeyEnter, 'd', KeyEnter, KeyEnter, KeyPasteEnd}},
    {"PastedControlsAreNoKeys", "\x1b[200~a\x03\x7f\x08\x1a\x1b|b\x1b[201~\x03", true,
     {KeyPasteStart, 'a', KeyIgnored, KeyIgnored, KeyIgnored, KeyIgnored, KeyPasteEnd, 'b', KeyIgnored, KeyBreak}},
    {"PastedTabIsTheTabKey", "\x1b[200~a\tb\x1b[201~\t", true, {KeyPasteStart, 'a', ControlKey('I'), 'b', KeyPasteEnd, ControlKey('I')}},
    {"PastedEscAndItsText", "\x1b[200~\x1b[31mx\x1b[20\x1b[201~", true,
     {KeyPasteStart, KeyIgnored, '[', '3', '1', 'm', 'x', KeyIgnored, '[', '2', '0', KeyPasteEnd}},
    {"PastedStartIsText", "\x1b[200~\x1b[200~x\x1b[201~", true,
     {KeyPasteStart, KeyIgnored, '[', '2', '0', '0', '~', 'x', KeyPasteEnd}},
    {"PastedUtf8", "\x1b[200~caf\xc3\xa9 \xe2\x82\xac\xc3\x1b[201~", true, {KeyPasteStart, 'c', 'a', 'f', 0x82, ' ', '?', '?', KeyPasteEnd}},
    {"PastedInTheCSet", "\x1b[200~\x82\xc3\xa9\x1b[201~", false, {KeyPasteStart, '?', 0x82, KeyPasteEnd}},
    {"PasteSplitOverReads", "\x1b[20%0~a%\r%\x1b[2%01~", true, {KeyPasteStart, 'a', KeyEnter, KeyPasteEnd}},
    {"PasteWithoutItsEndEndsWhenQuiet", "\x1b[200~ab|\x03", true, {KeyPasteStart, 'a', 'b', KeyPasteEnd, KeyBreak}},
    {"PasteEndAloneIsIgnored", "\x1b[201~x", true, {KeyIgnored, 'x'}},
    // A sequence split over a slow link
    {"SplitArrowIsOneKey", "a\x1b%[%A%b", true, {'a', KeyUp, 'b'}},
    {"SplitSs3IsOneKey", "\x1b%OP", true, {KeyF1}},
    {"SplitReportIsSwallowed", "\x1b%[<0;1%0;10M%\x1b%]11;rgb%:0/0/0\x07x", true, {KeyIgnored, KeyIgnored, 'x'}},
    {"EscThenATypedKeyIsEscAndTheKey", "\x1b%x\x1b%\xc3\xa9", true, {KeyEscape, 'x', KeyEscape, 0x82}},
    {"EscAndAKeyTogetherIsAlt", "\x1bx", true, {AltKey('x')}},
    {"EscThenATypedBackspaceIsEscAndBackspace", "\x1b%\x7f", true, {KeyEscape, KeyBackspace}},
};

// The lambda names each test after its row instead of its index, so a failure reads
// Keys/KeyDecoderTest.GivesTheKeys/SgrWheel and a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTest, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// Pending speaks of bytes still held for a verdict, not of keys waiting to be fetched. After 'A'
// completes the arrow it is already false, although KeyUp has yet to be taken with Next. A lone
// Esc counts as held, since it may be a key or the start of a sequence.
TEST(KeyDecoder, PendingWhileHoldingBytes) {
  KeyDecoder decoder(true);
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed(0x1b);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('[');
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed('A');
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), KeyUp);
  // The first byte of a two-byte character is held in the same way as an Esc; the second one
  // completes it.
  decoder.Feed(0xc3);
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed(0xa9);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Next(), 0x82);
  EXPECT_EQ(decoder.Next(), KeyNone);
}

// Typed in the locale's own set: each character to its code page 437 byte, '?' where the
// code page lacks it; a C1 control byte is never a character.
struct SetCase {
  const char* name;
  // The name as a locale reports it. ANSI_X3.4-1968 is what glibc calls the plain ASCII set of the
  // C locale.
  const char* set;
  std::string_view bytes;
  std::vector<int> keys;
};

class KeysInASet : public testing::TestWithParam<SetCase> {};

TEST_P(KeysInASet, GivesTheCodePagesCharacters) {
  const SetCase& c = GetParam();
  // This decoder is built from a character set and not from the UTF-8 flag.
  KeyDecoder decoder(CharsetNamed(c.set));
  std::vector<int> keys;
  // All bytes go in before the first Next, unlike in Decode, so the decoder has to queue its keys
  // in order: Latin1Letters has eight waiting by the end. No byte is a mark here.
  for (char byte : c.bytes) decoder.Feed(static_cast<std::uint8_t>(byte));
  decoder.Timeout();
  for (int key = decoder.Next(); key != KeyNone; key = decoder.Next()) keys.push_back(key);
  EXPECT_EQ(keys, c.keys);
}

// The same byte can mean different things in two sets. 0xbd is one half in ISO-8859-1 and gives
// 0xab, but in ISO-8859-15 it is the oe ligature and gives '?'. Likewise 0xe9 alone is é here,
// though it gives '?' in the C set.
const SetCase kSetCases[] = {
    {"Latin1Letters", "ISO-8859-1", "caf\xe9 \xfc\xc7\xf1", {'c', 'a', 'f', 0x82, ' ', 0x81, 0x80, 0xa4}},
    // The section sign is a glyph of a control byte only: never typed as that byte.
    {"Latin1Signs", "ISO-8859-1", "\xa3\xb0\xbd\xa7", {0x9c, 0xf8, 0xab, '?'}},
    {"Latin1C1ControlsAreNoCharacters", "ISO-8859-1", "\x80\x9b\x9f", {'?', '?', '?'}},
    {"Latin1AltAndALetter", "ISO-8859-1", "\x1b\xe9x", {KeyIgnored, 'x'}},
    {"Latin9Letters", "ISO-8859-15", "\xe9\xa4\xbd", {0x82, '?', '?'}},  // the euro and oe: not in the code page
    {"Latin9CtrlZAndCtrlL", "ISO-8859-15", "\x1a\x0c", {KeySuspend, KeyRedraw}},
    {"CSetUtf8", "ANSI_X3.4-1968", "\xc3\xa9\xe2\x94\x80", {0x82, 0xc4}},
    {"Utf8", "UTF-8", "\xc3\xa9", {0x82}},
};

INSTANTIATE_TEST_SUITE_P(Sets, KeysInASet, testing::ValuesIn(kSetCases),
                         [](const testing::TestParamInfo<SetCase>& param) { return std::string(param.param.name); });

// No byte sequence at all may turn into a control character as text.
TEST(KeyDecoder, NoControlCharacterEverBecomesText) {
  // The list mixes a multi-byte set, plain ASCII and single-byte sets, since each of them takes
  // upper bytes in its own way.
  for (const char* set : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-15", "KOI8-R"}) {
    KeyDecoder decoder(CharsetNamed(set));
    // With i = 8k + r the byte is 613k + 73r modulo 256. As 613 is odd, 256 values of k reach
    // every byte for a given r, so 4096 steps bring each byte up 16 times, less the 43 steps spent
    // on quiet moments. Nothing is random, so a failure comes back at the same step.
    for (int i = 0; i < 4096; ++i) {
      // A fixed pseudo-random walk over all bytes, with escapes and quiet moments.
      const auto byte = static_cast<std::uint8_t>((i * 73 + (i >> 3) * 29) & 0xff);
      if (i % 97 == 0) {
        decoder.Timeout();
      } else {
        decoder.Feed(byte);
      }
      for (int key = decoder.Next(); key != KeyNone; key = decoder.Next()) {
        // Values below 256 are the ones a reader would take as text, so each must pass
        // IsCharacterKey. Named keys from 256 up are not looked at.
        if (key < 256) {
          EXPECT_TRUE(IsCharacterKey(key)) << "key " << key << " at step " << i;
        }
      }
    }
  }
}


// A terminal's own sequences from its table: those the rules end early run on, those the
// rules know get the table's key, and a sequence the table only begins ends where the rules
// end it.
TEST(KeyDecoder, TheTerminalsTableNamesAndEndsItsSequences) {
  // Decode only gets a pointer to the table, so it is filled before the first case runs and
  // outlives every decoder that uses it.
  KeyTable table;
  table.Add("\x1b[[A", KeyF1);
  table.Add("\x1b[11^", KeyIgnored);
  table.Add("\x1b[1~", KeyF1 + 5);      // a terminal whose Home sends F6's form
  table.Add("\x1bOAxyz", KeyF1 + 2);    // runs on past where the rules end it
  table.Add("\x1b" "A", KeyUp);         // a VT52's arrow
  table.Add("plain", KeyUp);             // no Esc: not a sequence, not kept
  // Six sequences were offered and five were kept, the one without an Esc being left out.
  EXPECT_EQ(table.Count(), 5);
  // The long entry shows the fallback. At "\x1bOA" the rules have an arrow, but the table could
  // still run on to "\x1bOAxyz", so the decision waits. A 'q' after the 'x' rules the entry out:
  // the arrow is given as KeyUp, and the 'x' and 'q' after it are read as plain keys.
  const struct {
    std::string_view bytes;
    std::vector<int> keys;
  } cases[] = {
      {"\x1b[[Aq", {KeyF1, 'q'}},
      {"\x1b[11^q", {KeyIgnored, 'q'}},
      {"\x1b[1~q", {KeyF1 + 5, 'q'}},
      {"\x1bOAxyzq", {KeyF1 + 2, 'q'}},
      {"\x1bOAxq", {KeyUp, 'x', 'q'}},   // not the table's: the rules' sequence, then keys
      {"\x1bOAx|q", {KeyUp, 'x', 'q'}},  // cut by a quiet moment: the same
      {"\x1b" "Aq", {KeyUp, 'q'}},
      {"\x1bOAq", {KeyUp, 'q'}},
  };
  // Each case gets a new decoder but the same table. PrintToString shows the escape bytes readably
  // when a case fails.
  for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes, true, &table), c.keys) << testing::PrintToString(c.bytes);
}

TEST(KeyTable, KeepsTheFirstOfTwoAndNothingTooLong) {
  KeyTable table;
  table.Add("\x1b[A", KeyUp);
  table.Add("\x1b[A", KeyDown);
  // Two bytes in front, MaxLength digits and a '~' make MaxLength + 3 bytes, clearly past the
  // limit.
  table.Add("\x1b[" + std::string(KeyTable::MaxLength, '1') + "~", KeyF1);
  // One entry is left of three: the repeat and the overlong sequence are both dropped without an
  // error, and the repeat does not replace the first key.
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Find("\x1b[A"), KeyUp);
  EXPECT_TRUE(table.HasLonger("\x1b["));
  // Only strictly longer entries count. "\x1b[" can still grow into "\x1b[A", but the full
  // sequence has nothing beyond it.
  EXPECT_FALSE(table.HasLonger("\x1b[A"));
}

}  // namespace
