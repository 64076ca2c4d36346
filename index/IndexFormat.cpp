/*
 * Writes index records as little-endian bytes: the integer appenders serve AppendNodeHead, which
 * emits a node's length byte, headword and zero byte, posting count, postings and terminator,
 * leaving the subtree flags and subtrees to the caller.
 */
#include "index/IndexFormat.h"

#include <stdexcept>

#include "platform/LittleEndian.h"

namespace tabrel {

void AppendU8(std::string& out, std::uint8_t v)
{
    out.push_back(static_cast<char>(v));
}

void AppendU16(std::string& out, std::uint16_t v)
{
    AppendLittleEndian(out, v);
}

void AppendU32(std::string& out, std::uint32_t v)
{
    AppendLittleEndian(out, v);
}

void AppendNodeHead(std::string& out, std::string_view word, std::span<const Posting> postings)
{
    // Keeps WordSize within one byte: 254 headword bytes plus the zero byte is 255.
    if (word.size() > kMaxHeadwordBytes)
        throw std::length_error("headword longer than an index node can hold");
    AppendU8(out, static_cast<std::uint8_t>(word.size() + 1));
    out.append(word);
    AppendU8(out, 0);
    AppendU32(out, static_cast<std::uint32_t>(postings.size()));
    // Each posting takes 4 + 4 + 2 + 1 = 11 bytes, matching kPostingBytes.
    for (const Posting& p : postings) {
        AppendU32(out, static_cast<std::uint32_t>(p.offset));
        AppendU32(out, p.lineNumber);
        AppendU16(out, static_cast<std::uint16_t>(p.fileId));
        AppendU8(out, p.type);
    }
    // -1 written as a uint32 gives FF FF FF FF.
    AppendU32(out, static_cast<std::uint32_t>(kPostingListEnd));
}

}  // namespace tabrel
