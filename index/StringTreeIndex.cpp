#include "index/StringTreeIndex.h"

#include <cstring>


namespace tabrel {
namespace {

// Reads one node head (WordSize, the headword, PostingCount) into `tree`.
inline void ReadHead(CStringTreeIndex& tree, CIndexStream& stream)
{
    tree.m_byScanByte = stream.ReadU8();
    stream.Read(tree.m_szNodeWord, tree.m_byScanByte);
    tree.m_szNodeWord[tree.m_byScanByte] = '\0';
    tree.m_nScanValue = stream.ReadI32();  // posting count, not needed
    ++tree.m_nNodesRead;
}

// strcmp(tree.m_szNodeWord, key) == 0 for a key of `keyLen` bytes, with the
// stored length checked first: the headword can only equal the key when it
// has a zero byte at keyLen, which lies inside what this node stored.
inline bool HeadEquals(const CStringTreeIndex& tree, const char* key, std::size_t keyLen)
{
    return tree.m_byScanByte >= keyLen && tree.m_szNodeWord[keyLen] == '\0' &&
           std::memcmp(tree.m_szNodeWord, key, keyLen) == 0;
}

// The stored pre-order walk shared by the search and the key cache:
// `stop(nodeStart)` is asked after each node head and ends the walk by
// returning true.
template <class Stop>
bool Walk(CStringTreeIndex& tree, CIndexStream& stream, Stop&& stop)
{
    tree.m_nNodesRead = 0;
    // Pre-order needs to remember only how many nodes still wait for their
    // AfterFlag: those whose before-subtree is being read. An after-subtree
    // finishes its parent, so it needs no entry.
    std::uint64_t awaitingAfterFlag = 0;
    std::uint32_t untilDispatch = 0;
    for (;;) {
        if (untilDispatch-- == 0) {
            if (tree.m_onNodes)
                tree.m_onNodes();
            untilDispatch = CStringTreeIndex::kNodesPerDispatch - 1;
        }
        if (tree.m_stop.stop_requested())
            throw CScanStopped{};
        const std::uint64_t nodeStart = stream.Tell();
        ReadHead(tree, stream);
        if (stop(nodeStart))
            return true;

        while ((tree.m_nScanValue = stream.ReadI32()) != -1) {
            tree.m_nScanValue = stream.ReadI32();
            tree.m_nScanFileID = stream.ReadI16();
            tree.m_byScanByte = stream.ReadU8();
        }

        tree.m_byScanByte = stream.ReadU8();  // BeforeFlag
        if (tree.m_byScanByte != 0) {
            ++awaitingAfterFlag;
            continue;
        }
        // This node's subtree ends once an AfterFlag of 0 is read; then the
        // nearest node waiting for its AfterFlag is next.
        for (;;) {
            tree.m_byScanByte = stream.ReadU8();  // AfterFlag
            if (tree.m_byScanByte != 0)
                break;
            if (awaitingAfterFlag == 0)
                return false;
            --awaitingAfterFlag;
        }
    }
}

}  // namespace

bool CStringTreeIndex::FindHeadword(const char* key, CIndexStream& stream)
{
    const std::size_t keyLen = std::strlen(key);
    return Walk(*this, stream, [&](std::uint64_t) { return HeadEquals(*this, key, keyLen); });
}

void CStringTreeIndex::VisitHeadwords(CIndexStream& stream, const std::function<void(std::uint64_t)>& visit)
{
    Walk(*this, stream, [&](std::uint64_t nodeStart) {
        visit(nodeStart);
        return false;
    });
}

bool CStringTreeIndex::ReadNodeHead(const char* key, CIndexStream& stream)
{
    m_nNodesRead = 0;
    ReadHead(*this, stream);
    return HeadEquals(*this, key, std::strlen(key));
}

}  // namespace tabrel
