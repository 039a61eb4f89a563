// A store too large to copy: read once into one buffer, written back from the pieces no edit
// touched, in every encoding, and a change by hand told by the file's fingerprint alone.
#include "disabled/DisabledStore.h"
#include "disabled/StoreBytes.h"
#include "disabled/StoreText.h"
#include "support/StoreFile.h"
#include "win/Text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using disabled::DisabledStore;
using testing_support::ScopedStoreFile;

namespace {

constexpr wchar_t kBig[] = L"HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr int kBigLines = 30000;
// A character of two UTF-16 units; long pieces are encoded a part of 2^20 units at a time.
constexpr wchar_t kPair[] = L"\U0001F600";
constexpr size_t kPart = 1u << 20;

std::string Ansi(std::wstring_view text)
{
    const int size =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::string Utf16(std::wstring_view text, bool bigEndian)
{
    std::string bytes;
    for (const wchar_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct Encoding {
    const char* name;
    std::string mark;
    std::string (*encode)(std::wstring_view);
    bool holdsPairs;  // the code page has no form for kPair
};

const Encoding kEncodings[] = {
    {"UTF-16LE with a mark", "\xFF\xFE", [](std::wstring_view t) { return Utf16(t, false); }, true},
    {"UTF-16LE without a mark", "", [](std::wstring_view t) { return Utf16(t, false); }, true},
    {"UTF-16BE with a mark", "\xFE\xFF", [](std::wstring_view t) { return Utf16(t, true); }, true},
    {"UTF-8 with a mark", "\xEF\xBB\xBF", [](std::wstring_view t) { return win::ToUtf8(t); }, true},
    {"UTF-8 without a mark", "", [](std::wstring_view t) { return win::ToUtf8(t); }, true},
    {"ANSI", "", Ansi, false},
};

// A head, a section of many lines with both line ends, a comment that puts a pair of units
// across the first part's end, and a last section whose last line has no ending.
std::wstring LargeText(bool withPair)
{
    std::wstring text = L"; kept by hand, M\u00fcller\r\n[" + std::wstring(kBig) + L"]\r\n";
    for (int i = 0; i < kBigLines; ++i) {
        text += win::Format(L"Entry%05d=C:\\Programme\\M\u00fcller %05d\\app.exe /x%ls", i, i,
                            i % 3 == 0 ? L"\n" : L"\r\n");
        if (i == kBigLines / 2) {
            const std::wstring pad(kPart - 1 - text.size() - 1, L'x');
            text += L";" + pad + (withPair ? kPair : L"\u00e4\u00f6") + L"\r\n";
        }
    }
    return text + L"\r\n[Tail]\r\nkept=C:\\kept.exe\r\ngone=C:\\gone.exe";
}

DisabledStore LoadStore(const std::wstring& path)
{
    DWORD error = 0;
    auto store = DisabledStore::Load(path, error);
    EXPECT_EQ(error, 0u) << "the store could not be loaded";
    return std::move(store).value();  // throws, failing the test, when it could not
}

} // namespace

// The pair of units stands across the end of the first part of its piece; a last line without
// an ending gains one only when a line is added after it.
TEST(LargeStore, OneEditRewritesOnlyItsOwnBytesInEveryEncoding)
{
    for (const Encoding& encoding : kEncodings) {
        SCOPED_TRACE(encoding.name);
        const std::wstring text = LargeText(encoding.holdsPairs);
        ASSERT_EQ(text.find(encoding.holdsPairs ? kPair : L"\u00e4"), kPart - 1);
        const std::string bytes = encoding.mark + encoding.encode(text);
        ScopedStoreFile file;
        file.WriteBytes(bytes);

        DisabledStore store = LoadStore(file.Path());
        const locations::NameDataList big = store.ReadSection(kBig);
        ASSERT_EQ(big.size(), static_cast<size_t>(kBigLines));
        EXPECT_EQ(big.back().data, win::Format(L"C:\\Programme\\M\u00fcller %05d\\app.exe /x", kBigLines - 1));

        // The last line goes: every byte before it stays, the pair across the part's end too.
        ASSERT_EQ(store.RemoveIfHolds(L"tail", L"GONE", L"C:\\gone.exe"), disabled::RemoveOutcome::Removed);
        ASSERT_TRUE(store.CommitIfUnchanged().Ok());
        const std::string lastLine = encoding.encode(L"gone=C:\\gone.exe");
        EXPECT_TRUE(file.Bytes() == bytes.substr(0, bytes.size() - lastLine.size())) << "the bytes before it changed";

        // A line of the big section changes in place; the line before it gains no ending.
        DisabledStore again = LoadStore(file.Path());
        ASSERT_EQ(again.Set(kBig, L"entry00002", L"C:\\changed.exe"), disabled::StoreRefusal::None);
        ASSERT_EQ(again.Set(L"Tail", L"added", L"C:\\added.exe"), disabled::StoreRefusal::None);
        ASSERT_TRUE(again.CommitIfUnchanged().Ok());
        std::wstring expected = text.substr(0, text.size() - std::wstring_view(L"gone=C:\\gone.exe").size());
        const std::wstring old = L"Entry00002=C:\\Programme\\M\u00fcller 00002\\app.exe /x";
        expected.replace(expected.find(old), old.size(), L"Entry00002=C:\\changed.exe");
        expected += L"added=C:\\added.exe\r\n";
        EXPECT_TRUE(file.Bytes() == encoding.mark + encoding.encode(expected)) << "more than two lines changed";
    }
}

// The rows of a big section keep the store's text: reading it again meanwhile shares that text
// instead of holding a second one, but only while the file's bytes are still the same.
TEST(LargeStore, ReadAgainWhileItsTextIsHeldItSharesItUntilTheBytesChange)
{
    const std::wstring text = LargeText(true);
    const std::string bytes = "\xFF\xFE" + Utf16(text, false);
    ScopedStoreFile file;
    file.WriteBytes(bytes);
    const DisabledStore first = LoadStore(file.Path());
    EXPECT_EQ(LoadStore(file.Path()).Buffer(), first.Buffer()) << "read into a second buffer";

    // One character of one command, changed by hand: the length and every other byte stay.
    const std::wstring line = L"Entry00007=C:\\Programme\\M\u00fcller 00007\\app.exe";
    std::string byHand = bytes;
    byHand[2 + 2 * (text.find(line) + line.size() - std::wstring_view(L"pp.exe").size() - 1)] = 'b';
    file.WriteBytes(byHand);
    const DisabledStore changed = LoadStore(file.Path());
    EXPECT_NE(changed.Buffer(), first.Buffer());
    EXPECT_EQ(changed.Find(kBig, L"entry00007"), L"C:\\Programme\\M\u00fcller 00007\\bpp.exe /x");
    EXPECT_EQ(first.Find(kBig, L"entry00007"), L"C:\\Programme\\M\u00fcller 00007\\app.exe /x");
}

// Between a writer's read and its swap: a change by hand that keeps the file's length, at its
// first byte, inside a word of the fingerprint and at its last byte, is seen and kept.
TEST(LargeStore, AChangeByHandOfTheSameLengthIsSeenWhereverItIs)
{
    const std::wstring text = L"[" + std::wstring(kBig) + L"]\r\nA=C:\\a.exe\r\nB=C:\\b.exe\r\n";
    const std::string bytes = "\xFF\xFE" + Utf16(text, false);
    for (const size_t at : {size_t{0}, size_t{13}, bytes.size() - 1}) {
        SCOPED_TRACE(at);
        ScopedStoreFile file;
        file.WriteBytes(bytes);
        DisabledStore store = LoadStore(file.Path());
        std::string byHand = bytes;
        byHand[at] = static_cast<char>(byHand[at] ^ 0x01);
        file.WriteBytes(byHand);

        ASSERT_EQ(store.Set(kBig, L"C", L"C:\\c.exe"), disabled::StoreRefusal::None);
        const DisabledStore::CommitResult commit = store.CommitIfUnchanged();
        EXPECT_TRUE(commit.changedMeanwhile);
        EXPECT_TRUE(file.Bytes() == byHand) << "the change by hand was written over";
    }
}

// The writer's check reads the file a piece at a time, cut wherever its reads end.
TEST(LargeStore, AFingerprintIsTheSameHoweverItsBytesAreCutAndChangesWithAnyByte)
{
    const std::string bytes = "[Section]\r\nname=C:\\some program.exe /x\r\n";
    const disabled::Fingerprint whole = disabled::FingerprintOf(bytes);
    for (size_t first = 0; first <= bytes.size(); ++first) {
        for (size_t second = first; second <= bytes.size(); ++second) {
            disabled::FingerprintMaker maker;
            maker.Add(std::string_view(bytes).substr(0, first));
            maker.Add(std::string_view(bytes).substr(first, second - first));
            maker.Add(std::string_view(bytes).substr(second));
            ASSERT_EQ(maker.Result(), whole) << "cut at " << first << " and " << second;
        }
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] + 1);
        EXPECT_NE(disabled::FingerprintOf(changed), whole) << "byte " << at;
    }
    EXPECT_NE(disabled::FingerprintOf(bytes + '\0'), whole) << "a zero byte more";
    EXPECT_NE(disabled::FingerprintOf(""), disabled::FingerprintOf(std::string(1, '\0')));
}

// A file held whole is hashed a block at a time by several threads; read a piece at a time, the
// same blocks are hashed one after another, cut wherever the reads end.
TEST(LargeStore, AFingerprintOfManyBlocksIsTheSameWholeOrInPieces)
{
    constexpr size_t kBlock = disabled::FingerprintMaker::kBlock;
    for (const size_t size : {2 * kBlock, 3 * kBlock + 5, 9 * kBlock - 1}) {
        std::string bytes(size, '\0');
        for (size_t at = 0; at < size; ++at) {
            bytes[at] = static_cast<char>((at * 131) >> 7);
        }
        const disabled::Fingerprint whole = disabled::FingerprintOf(bytes);
        for (const size_t piece : {kBlock, kBlock - 1, size_t{65536} + 3}) {
            disabled::FingerprintMaker maker;
            for (size_t at = 0; at < size; at += piece) {
                maker.Add(std::string_view(bytes).substr(at, piece));
            }
            EXPECT_EQ(maker.Result(), whole) << size << " bytes in pieces of " << piece;
        }
        for (const size_t at : {size_t{0}, kBlock - 1, kBlock, size - 1}) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(changed[at] ^ 1);
            EXPECT_NE(disabled::FingerprintOf(changed), whole) << size << " bytes, byte " << at;
        }
    }
    EXPECT_NE(disabled::FingerprintOf(std::string(kBlock, 'a') + std::string(kBlock, 'b')),
              disabled::FingerprintOf(std::string(kBlock, 'b') + std::string(kBlock, 'a')))
        << "blocks swapped";
}

// A text of several megabytes has its lines found, and a section of many thousand lines its
// duplicates sorted out, by several threads, a part each: whatever falls on a part's edge (a
// header, a line's "\r\n", the first and a later line of one name) reads as one thread reads it.
TEST(LargeStore, ATextReadInPartsReadsAsItIsWritten)
{
    constexpr int kLines = 120000;
    constexpr int kLater = 60000;
    std::vector<bool> wasInFirst;
    std::wstring text = L"\xFEFF";
    std::vector<std::pair<std::wstring, std::wstring>> first;   // the section's pairs, first of each name
    std::vector<std::pair<std::wstring, std::wstring>> second;  // the other section's
    text += L"[First]\r\n";
    bool inFirst = true;
    for (int i = 0; i < kLines; ++i) {
        if (i % 25013 == 25000) {
            inFirst = !inFirst;
            text += inFirst ? L"  [ first ]\n" : L"[Second]\r\n";
        }
        const std::wstring name = win::Format(L"Name%06d", i);
        const std::wstring command = win::Format(L"C:\\Programs\\Tool %d\\tool.exe /n=%d", i % 97, i);
        text += name + L" = " + command + (i % 3 == 0 ? L"\n" : L"\r\n");
        (inFirst ? first : second).emplace_back(name, command);
        wasInFirst.push_back(inFirst);
        if (i >= kLater && i % 4999 == 17) {
            // A name of far above again, in other case: only the first line of a name in its
            // section is a pair.
            const std::wstring again = win::Format(L"name%06d", i - kLater);
            text += again + L"=C:\\later.exe\r\n";
            if (wasInFirst[i - kLater] != inFirst) {
                (inFirst ? first : second).emplace_back(again, L"C:\\later.exe");
            }
        }
        if (i % 7919 == 0) {
            text += L"; a comment\r\nno equals sign\r\n\r\n";
        }
    }
    text += L"Last=C:\\last.exe";  // no line ending
    (inFirst ? first : second).emplace_back(L"Last", L"C:\\last.exe");

    const disabled::StoreText parsed = disabled::StoreText::Parse(text, 1);
    EXPECT_TRUE(parsed.Text() == text.substr(1)) << "a line was cut or joined";
    const auto pairsOf = [&](std::wstring_view section) {
        std::vector<std::pair<std::wstring, std::wstring>> pairs;
        (void)parsed.ForEachPair(section, [&](std::wstring_view name, std::wstring_view data) {
            pairs.emplace_back(name, data);
        });
        return pairs;
    };
    EXPECT_TRUE(pairsOf(L"FIRST") == first) << pairsOf(L"FIRST").size() << " pairs, " << first.size() << " expected";
    EXPECT_TRUE(pairsOf(L"second") == second);
    EXPECT_EQ(parsed.PairsExtent(L"First").pairs, first.size());
    const std::vector<std::wstring_view> asked{L"NAME000017", L"Name119999", L"Missing", L"name000017", L"Last"};
    const locations::NameDataList named = parsed.LinesNamed(L"first", asked);
    ASSERT_EQ(named.size(), 3u) << "asked twice under two spellings, given once";
    EXPECT_EQ(named[0].name, L"Name000017");
    EXPECT_EQ(named[0].data, first[17].second);
    EXPECT_EQ(named[1].name, L"Name119999");
    EXPECT_EQ(named[2].name, L"Last");
}
