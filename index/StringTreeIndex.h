#pragma once
// Forward scan of one index file for a headword, without loading the tree.

#include <cstdint>
#include <functional>
#include <stop_token>

#include "index/IndexStream.h"

namespace tabrel {

/// Thrown by a scan whose stop token was requested.
struct CScanStopped {};

/// Scan state of the headword search. One fixed headword buffer and a few
/// scratch slots serve the whole scan; nothing is allocated per node.
class CStringTreeIndex {
public:
    /// Nodes read between two calls of m_onNodes: a call per node would cost
    /// as much as the node itself, and a few thousand nodes take well under
    /// a millisecond.
    static constexpr std::uint32_t kNodesPerDispatch = 4096;

    /// Reads nodes in stored pre-order (a node, its before-subtree, then its
    /// after-subtree) from `stream`, which stands at a node record, and
    /// compares each headword, as a zero-terminated string, with the
    /// zero-terminated `key`. Returns true at the first equal headword,
    /// leaving the stream at that node's first posting; false after reading
    /// the whole tree. Calls m_onNodes, when set, at the first node and
    /// then once every kNodesPerDispatch nodes, and throws CScanStopped at
    /// the first node read after m_stop is requested. Throws CIndexReadError
    /// when the stream ends inside a record. Keeps no call stack per tree level,
    /// so any depth of tree is scanned.
    bool FindHeadword(const char* key, CIndexStream& stream);

    /// Reads the whole tree as FindHeadword does and calls `visit` with each
    /// node's start offset once its headword (m_szNodeWord) and posting count
    /// are read, in stored pre-order. Throws as FindHeadword does.
    void VisitHeadwords(CIndexStream& stream, const std::function<void(std::uint64_t nodeStart)>& visit);

    /// Reads the node head at the stream's position as the scan does and
    /// tells whether its headword equals `key`; the stream is then at the
    /// node's first posting. Throws as FindHeadword does.
    bool ReadNodeHead(const char* key, CIndexStream& stream);

    char m_szNodeWord[256] = {};        ///< headword of the node examined last
    std::int32_t m_nScanValue = 0;      ///< posting count, skipped offsets and line numbers
    std::int16_t m_nScanFileID = 0;     ///< file of each skipped posting
    std::uint8_t m_byScanByte = 0;      ///< word size, skipped types, subtree flags
    std::uint64_t m_nNodesRead = 0;     ///< node heads read by the last call
    std::stop_token m_stop;             ///< ends a scan that is no longer wanted
    std::function<void()> m_onNodes;   ///< called every kNodesPerDispatch nodes
};

}  // namespace tabrel
