// ZIP containers, through libzip: a sigrok session, a NumPy .npz (an .npy
// file per array), or refused with what the archive holds.
#include <zip.h>

#include <algorithm>
#include <memory>
#include <new>

#include "quillet/error.h"
#include "readers/columns_binary_internal.h"

namespace quillet::columns {
namespace {

// Both the growth step of the buffer in ZipArchive::read and the most that is read between two
// interrupt checks.
constexpr std::size_t ReadBlock = std::size_t{1} << 20;

bool endsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// "a.txt, b.png, ..." for a message: the first few entries.
std::string someEntries(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t k = 0; k < names.size() && k < 4; ++k) list += (k > 0 ? ", " : "") + names[k];
    // The count covers all entries, not just the four listed: six give "a, b, c, d, ... (6
    // entries)".
    if (names.size() > 4) list += ", ... (" + std::to_string(names.size()) + " entries)";
    return names.empty() ? "no entry" : list;
}

// The arrays of an .npz, in the archive's order: a column for a 1-D array,
// named as it ("x" of x.npy), one per column of a 2-D one ("x_0", "x_1").
ColumnsFile readNpz(const ZipArchive& archive, const std::string& name, const ColumnsOptions& options) {
    std::vector<Channel> columns;
    for (const std::string& entry : archive.names()) {
        // Must outlive the decoding below, since the sample block points into these bytes.
        const std::string bytes = archive.read(entry);
        // Cuts ".npy" without a check; readZip calls this only when every entry ends so.
        const std::string arrayName = entry.substr(0, entry.size() - 4);
        const std::string where = name + ": " + entry;
        const NpyArray array = parseNpy(bytes.data(), bytes.size(), where);
        const std::size_t frames = array.shape[0];
        const std::size_t channels = array.shape.size() == 2 ? array.shape[1] : 1;
        // Whole samples behind the header; an incomplete one at the end is not counted.
        const std::size_t available = (bytes.size() - array.dataOffset) / array.type.bytes;
        // Dividing avoids the overflow that frames * channels could reach with a huge header, and
        // zero channels are kept out of the division. For 1000 x 3 with 2999 samples present, 2999
        // / 3 = 999 is below 1000 and the entry is refused.
        if (channels != 0 && frames > available / channels)
            throw FileError(where + ": the header says " + std::to_string(frames) + " x " + std::to_string(channels) +
                            " samples but the entry holds " + std::to_string(available));
        SampleBlock block{bytes.data() + array.dataOffset, frames, channels, array.fortranOrder, array.type};
        std::vector<ResultArray<double>> samples = decodeSamples(block, std::nullopt);
        for (std::size_t c = 0; c < samples.size(); ++c) {
            const std::string column = array.shape.size() == 2 ? arrayName + "_" + std::to_string(c) : arrayName;
            // The number is the column's position across all entries: after a two-column array,
            // the next array's first column gets 2.
            columns.push_back(Channel{column, "", static_cast<std::int64_t>(columns.size()), std::move(samples[c])});
        }
    }
    if (const auto only = chosenChannel(options, columns.size(), name)) {
        // Moved out first, because clear() destroys the element.
        Channel chosen = std::move(columns[*only]);
        columns.clear();
        columns.push_back(std::move(chosen));
    }
    return captureColumns(name, std::move(columns), std::nullopt, options);
}

}  // namespace

ZipArchive::ZipArchive(const char* data, std::size_t size, const std::string& name) : name_(name) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It is not copied either, so `data` must stay
    // valid as long as the archive.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (source != nullptr) archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
        // An opened archive owns its source; after a failed open it is still ours to free. The
        // destructor does not run when a constructor throws, so everything is released here.
        if (source != nullptr) zip_source_free(source);
        // Copied into a string before zip_error_fini releases the error's own text.
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw FileError(name + ": a ZIP archive that cannot be read (" + why + ")");
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t k = 0; k < count; ++k) {
        const char* entry = zip_get_name(archive_, static_cast<zip_uint64_t>(k), 0);
        if (entry != nullptr) names_.emplace_back(entry);
    }
}

// Closes the archive without writing anything back.
ZipArchive::~ZipArchive() { zip_discard(archive_); }

bool ZipArchive::holds(const std::string& entry) const {
    return std::find(names_.begin(), names_.end(), entry) != names_.end();
}

std::string ZipArchive::read(const std::string& entry) const {
    // Closed on every way out, an interrupt's too.
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive_, entry.c_str(), 0), zip_fclose);
    if (file == nullptr)
        throw FileError(name_ + ": the entry " + entry + " cannot be read (" + zip_strerror(archive_) + ")");
    std::string bytes;
    for (;;) {
        // Checked before each block, so a long entry can be interrupted midway.
        throwIfInterrupted("readColumns");
        const std::size_t at = bytes.size();
        try {
            bytes.resize(at + ReadBlock);
        } catch (const std::bad_alloc&) {
            throw FileError(name_ + ": the entry " + entry + " is larger than the memory free for it");
        }
        const zip_int64_t n = zip_fread(file.get(), bytes.data() + at, ReadBlock);
        if (n < 0)
            throw FileError(name_ + ": the entry " + entry + " cannot be read (" + zip_file_strerror(file.get()) + ")");
        // Cuts the block back to what was read. A short read is not the end; only a read of 0
        // bytes is, and it also removes the last unused block.
        bytes.resize(at + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    return bytes;
}

ColumnsFile readZip(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options) {
    const ZipArchive archive(data, size, name);
    // Tested first, and both entries are required; only then are the names tried as an .npz.
    if (archive.holds("metadata") && archive.holds("version")) return readSigrok(archive, name, options);
    const std::vector<std::string>& names = archive.names();
    // all_of is true for an empty list, so an archive without entries has to be excluded here to
    // reach the error below.
    const bool npz = !names.empty() &&
                     std::all_of(names.begin(), names.end(), [](const std::string& n) { return endsWith(n, ".npy"); });
    if (npz) return readNpz(archive, name, options);
    throw FileError(name + ": a ZIP archive that is no sigrok session (.sr) or NumPy .npz; it holds " +
                    someEntries(names));
}

}  // namespace quillet::columns
