/*
 * Reads named entries of a zip archive held in memory through libzip, and writes a list of entries
 * into a new archive returned as bytes. CZipArchive keeps its libzip handle, the limits given to
 * Open and the bytes read so far in one Impl, which each Open replaces, so the running total
 * starts again with every archive. Read refuses an entry by its declared size before expanding it,
 * then checks again as each block arrives. WriteZip builds the archive in a kept memory source and
 * reads its bytes back after closing it.
 */
#include "books/ZipArchive.h"

#include <zip.h>

#include <algorithm>

namespace tabrel {

struct CZipArchive::Impl {
    zip_t* zip = nullptr;
    ZipLimits limits;
    // Bytes of the entries read whole so far, counted against maxTotalBytes; a refused or damaged
    // entry adds nothing.
    std::uint64_t totalRead = 0;

    ~Impl()
    {
        if (zip)
            zip_discard(zip);
    }
};

CZipArchive::CZipArchive() : m_impl(std::make_unique<Impl>()) {}

CZipArchive::~CZipArchive() = default;

bool CZipArchive::Open(std::string_view bytes, const ZipLimits& limits)
{
    // A fresh Impl first, so a failed Open leaves no archive and Has and Read then report nothing
    // found.
    m_impl = std::make_unique<Impl>();
    m_impl->limits = limits;
    if (bytes.empty())
        return false;
    zip_error_t error;
    zip_error_init(&error);
    // The source reads `bytes` without taking them, so they must stay alive as long as the archive
    // is open.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return false;
    }
    // Each local header checked against the central directory.
    m_impl->zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    zip_error_fini(&error);
    if (!m_impl->zip) {
        // When opening fails, the source still belongs to this code and is freed here.
        zip_source_free(source);
        return false;
    }
    return true;
}

bool CZipArchive::Has(const std::string& name) const
{
    return m_impl->zip && zip_name_locate(m_impl->zip, name.c_str(), 0) >= 0;
}

ZipStatus CZipArchive::Read(const std::string& name, std::string& content)
{
    content.clear();
    if (!m_impl->zip)
        return ZipStatus::Missing;
    const zip_int64_t index = zip_name_locate(m_impl->zip, name.c_str(), 0);
    if (index < 0)
        return ZipStatus::Missing;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_impl->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        return ZipStatus::Damaged;

    const ZipLimits& limits = m_impl->limits;
    // The ratio test only applies above ratioFloorBytes, and a compressed size of 0 counts as 1:
    // 10 MiB expanded from 10 KiB gives 1024, refused when maxRatio is 1024 or less.
    const auto tooLarge = [&](std::uint64_t bytes) {
        return bytes > limits.maxEntryBytes || m_impl->totalRead + bytes > limits.maxTotalBytes ||
               (bytes > limits.ratioFloorBytes && bytes / std::max<std::uint64_t>(st.comp_size, 1) >= limits.maxRatio);
    };
    if (tooLarge(st.size))
        return ZipStatus::TooLarge;  // what the header says is refused before anything is expanded

    zip_file_t* file = zip_fopen_index(m_impl->zip, static_cast<zip_uint64_t>(index), 0);
    if (!file)
        return ZipStatus::Damaged;  // encrypted entries and unknown methods among them
    content.reserve(static_cast<std::size_t>(st.size));
    char buffer[64 * 1024];
    ZipStatus status = ZipStatus::Ok;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            status = ZipStatus::Damaged;
            break;
        }
        if (got == 0)
            break;
        // The header is not trusted: the limits hold for the bytes that come.
        const std::uint64_t now = content.size() + static_cast<std::uint64_t>(got);
        if (tooLarge(now)) {
            status = ZipStatus::TooLarge;
            break;
        }
        // More bytes than the header declared marks the entry as damaged rather than too large.
        if (now > st.size) {
            status = ZipStatus::Damaged;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    zip_fclose(file);
    // Fewer bytes than declared is damage too.
    if (status == ZipStatus::Ok && content.size() != st.size)
        status = ZipStatus::Damaged;
    // On any failure the partial content is dropped and its memory released.
    if (status != ZipStatus::Ok) {
        content.clear();
        content.shrink_to_fit();
        return status;
    }
    m_impl->totalRead += content.size();
    return ZipStatus::Ok;
}

std::optional<std::string> WriteZip(const std::vector<ZipEntryToWrite>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        zip_error_fini(&error);
        return std::nullopt;
    }
    // Kept so zip_close does not free it; each path after this point frees it itself.
    zip_source_keep(buffer);  // read back after the archive is closed
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    const auto fail = [&] {
        if (zip)
            zip_discard(zip);
        zip_source_free(buffer);
        return std::nullopt;
    };
    if (!zip)
        return fail();
    for (const ZipEntryToWrite& entry : entries) {
        // The content is not copied; libzip reads it at zip_close, so every entry must outlive
        // that call.
        zip_source_t* data = zip_source_buffer(zip, entry.content.data(), entry.content.size(), 0);
        if (!data)
            return fail();
        // A repeated name replaces the earlier entry instead of failing.
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A source that was never added still belongs to this code.
            zip_source_free(data);
            return fail();
        }
        if (zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                     entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0)
            return fail();
    }
    if (zip_close(zip) != 0)
        return fail();
    // zip_close has freed the archive, so it must not be discarded again.
    zip = nullptr;

    std::string out;
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        return std::nullopt;
    }
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    bool ok = size >= 0;
    if (ok) {
        out.resize(static_cast<std::size_t>(size));
        ok = zip_source_read(buffer, out.data(), static_cast<zip_uint64_t>(size)) == size;
    }
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (!ok)
        return std::nullopt;
    return out;
}

}  // namespace tabrel
