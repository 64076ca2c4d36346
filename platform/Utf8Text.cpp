#include "platform/Utf8Text.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "platform/Cp932.h"
#include "platform/Cp932Fallback.h"
#include "platform/MessagePump.h"
#include "platform/RegularFile.h"

namespace tabrel {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kScanBlock = 64 * 1024;
constexpr int kBlocksPerDispatch = 16;  // one dispatch per MiB scanned

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

void CUtf8Check::Feed(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size() && m_valid; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (m_need > 0) {
            if (b < m_lo || b > m_hi) {
                m_valid = false;
                break;
            }
            --m_need;
            m_lo = 0x80;
            m_hi = 0xBF;
            continue;
        }
        if (b < 0x80)
            continue;
        // The lead byte sets how many continuation bytes follow and, where
        // the shortest form or the range demands it, the first one's range.
        if (b >= 0xC2 && b <= 0xDF) {
            m_need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_need = 2;
            if (b == 0xE0)
                m_lo = 0xA0;  // overlong below it
            else if (b == 0xED)
                m_hi = 0x9F;  // surrogates above it
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_need = 3;
            if (b == 0xF0)
                m_lo = 0x90;
            else if (b == 0xF4)
                m_hi = 0x8F;  // past U+10FFFF above it
        } else {
            m_valid = false;  // a stray continuation byte, C0, C1 or F5-FF
            break;
        }
        m_multiByte = true;
    }
}

bool IsUtf8TextFile(const std::string& path)
{
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, Closer> file(OpenRegularFile(path));
    if (!file)
        return false;
    CUtf8Check check;
    char block[kScanBlock];
    for (int blocks = 1;; ++blocks) {
        const std::size_t n = std::fread(block, 1, sizeof block, file.get());
        check.Feed(std::string_view(block, n));
        if (!check.IsValidSoFar())
            return false;
        if (n < sizeof block)
            return !std::ferror(file.get()) && check.IsUtf8Text();
        if (blocks % kBlocksPerDispatch == 0)
            DispatchPendingMessage();
    }
}

std::string CUtf8ToCp932::Convert(std::string_view bytes)
{
    std::string text = std::exchange(m_pending, {});
    text += bytes;
    if (m_atStart) {
        if (text.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(text)) {
            m_pending = std::move(text);  // perhaps a byte-order mark: wait for the rest
            return {};
        }
        m_atStart = false;
        if (text.starts_with(kByteOrderMark))
            text.erase(0, kByteOrderMark.size());
    }
    // Keep back a character whose continuation bytes have not all come:
    // its lead byte is among the last three bytes.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto b = static_cast<unsigned char>(text[text.size() - back]);
        if (IsContinuation(b))
            continue;
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (length > back) {
            m_pending = text.substr(text.size() - back);
            text.resize(text.size() - back);
        }
        break;
    }
    return Utf8ToCp932(text, Cp932Fallback);
}

}  // namespace tabrel
