#pragma once
// Zip archives held in memory (an EPUB is one): reading entries by name
// with limits against archives that expand beyond reason, and writing an
// archive for the programs that make books (tests, benchmarks, fuzz seeds).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabrel {

/// How much a zip entry may expand. An entry is refused when it holds more
/// than `maxEntryBytes`, or more than `maxRatio` times its compressed size
/// once past `ratioFloorBytes` (small entries of repeated bytes shrink a
/// lot quite innocently). `maxTotalBytes` caps all entries read together.
struct ZipLimits {
    std::uint64_t maxEntryBytes = 64ull << 20;
    std::uint64_t maxTotalBytes = 512ull << 20;
    std::uint64_t maxRatio = 200;
    std::uint64_t ratioFloorBytes = 1ull << 20;
};

/// Why an entry could not be read.
enum class ZipStatus {
    Ok,
    Missing,  ///< no entry of that name
    Damaged,  ///< the entry cannot be expanded, or expands to other than its header says
    TooLarge, ///< the entry exceeds a limit of ZipLimits
};

/// A zip archive over bytes the caller keeps alive while it is used.
class CZipArchive {
public:
    CZipArchive();
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    /// Opens the archive in `bytes`, checking its structure; false when it
    /// is not a zip archive or its directory is damaged.
    bool Open(std::string_view bytes, const ZipLimits& limits = {});

    /// Reads the entry `name` (matched exactly) into `content`. The sizes
    /// in its header are not trusted: the limits are checked as the bytes
    /// come, and an entry that expands to more or fewer bytes than its
    /// header says is damaged.
    ZipStatus Read(const std::string& name, std::string& content);

    /// Whether an entry of that name exists.
    bool Has(const std::string& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// One entry of an archive to write.
struct ZipEntryToWrite {
    std::string name;
    std::string content;
    bool compress = true;  ///< deflated; stored as it is when false
};

/// The bytes of a zip archive holding `entries` in the order given;
/// nothing when libzip fails.
std::optional<std::string> WriteZip(const std::vector<ZipEntryToWrite>& entries);

}  // namespace tabrel
