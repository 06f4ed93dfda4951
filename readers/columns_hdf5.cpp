// HDF5 files, through libhdf5 (opened as a read-only image in memory, which
// the library is told to use where it lies rather than copy):
// one numeric dataset, chosen by its path or the only one there is, of one
// dimension (a column) or two (rows of samples by columns). Attributes of
// the dataset give the time base ("dt", "sample_interval", "x_increment";
// "sample_rate", "fs"), the scale and offset of each sample ("scale" or
// "scale_factor", "offset" or "add_offset": value * scale + offset) and
// the unit ("units", "unit"). The library keeps state of its own and is
// built without locks: one file is read at a time.
#include <hdf5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include "quillet/error.h"
#include "readers/columns_binary_internal.h"
#include "quillet/options.h"

namespace quillet::columns {
namespace {

std::mutex& libraryLock() {
    static std::mutex lock;
    return lock;
}

// Closes an HDF5 identifier when it goes out of scope.
struct Handle {
    hid_t id;
    herr_t (*close)(hid_t);
    ~Handle() {
        if (id >= 0) close(id);
    }
};

// The image callbacks of a file read where it lies: every buffer the library
// asks for is the image itself, never copied, grown or freed.
void* imageItself(std::size_t, H5FD_file_image_op_t, void* image) { return image; }
void* copyNothing(void* into, const void* from, std::size_t, H5FD_file_image_op_t, void*) {
    return into == from ? into : nullptr;
}
void* growNothing(void*, std::size_t, H5FD_file_image_op_t, void*) { return nullptr; }
herr_t freeNothing(void*, H5FD_file_image_op_t, void*) { return 0; }
void* sameImage(void* image) { return image; }
herr_t keepImage(void*) { return 0; }

// The file of `size` bytes at `data`, open for reading; negative when the
// library cannot open it.
hid_t openImage(const char* data, std::size_t size) {
    const Handle access{H5Pcreate(H5P_FILE_ACCESS), H5Pclose};
    void* image = const_cast<char*>(data);
    H5FD_file_image_callbacks_t callbacks{imageItself, copyNothing, growNothing, freeNothing,
                                          sameImage,   keepImage,   image};
    if (access.id < 0 || H5Pset_fapl_core(access.id, std::size_t{1} << 20, false) < 0 ||
        H5Pset_file_image_callbacks(access.id, &callbacks) < 0 || H5Pset_file_image(access.id, image, size) < 0)
        return -1;
    // The image's name, unique to this image.
    const std::string name = "quillet-image-" + std::to_string(reinterpret_cast<std::uintptr_t>(data));
    return H5Fopen(name.c_str(), H5F_ACC_RDONLY, access.id);
}

struct Found {
    std::vector<std::string> numeric;
    std::vector<std::string> other;
};

// An integer or float the library converts safely: 1 to 8 bytes whose
// bits (and a float's sign, exponent and mantissa) lie inside them. A
// malformed file may state others, which the library's conversion would
// read outside its buffers.
bool isNumeric(hid_t dataset) {
    const Handle type{H5Dget_type(dataset), H5Tclose};
    const H5T_class_t kind = H5Tget_class(type.id);
    if (kind != H5T_INTEGER && kind != H5T_FLOAT) return false;
    const std::size_t bits = 8 * H5Tget_size(type.id);
    const std::size_t precision = H5Tget_precision(type.id);
    const int offset = H5Tget_offset(type.id);
    if (bits < 8 || bits > 64 || precision < 1 || offset < 0 || static_cast<std::size_t>(offset) + precision > bits)
        return false;
    if (kind == H5T_INTEGER) return true;
    std::size_t sign = 0, exponentAt = 0, exponentBits = 0, mantissaAt = 0, mantissaBits = 0;
    if (H5Tget_fields(type.id, &sign, &exponentAt, &exponentBits, &mantissaAt, &mantissaBits) < 0) return false;
    const auto inside = [&](std::size_t at, std::size_t count) { return count <= precision && at + count <= precision; };
    return sign < precision && exponentBits >= 1 && exponentBits <= 32 && mantissaBits >= 1 &&
           inside(exponentAt, exponentBits) && inside(mantissaAt, mantissaBits);
}

herr_t visit(hid_t root, const char* name, const H5O_info_t* info, void* data) {
    if (info->type != H5O_TYPE_DATASET) return 0;
    const Handle dataset{H5Dopen2(root, name, H5P_DEFAULT), H5Dclose};
    if (dataset.id < 0) return 0;
    auto& found = *static_cast<Found*>(data);
    (isNumeric(dataset.id) ? found.numeric : found.other).push_back(std::string("/") + name);
    return 0;
}

std::string listed(const std::vector<std::string>& paths) {
    std::string list;
    for (std::size_t k = 0; k < paths.size() && k < 8; ++k) list += (k > 0 ? ", " : "") + paths[k];
    if (paths.size() > 8) list += ", ...";
    return list;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The dataset's attributes by lower-case name: numbers (the first element)
// and text.
struct Attributes {
    std::vector<std::pair<std::string, double>> numbers;
    std::vector<std::pair<std::string, std::string>> texts;

    std::optional<double> number(std::initializer_list<const char*> names) const {
        const auto found = numberNamed(names);
        return found ? std::optional<double>(found->second) : std::nullopt;
    }
    // The first of `names` that is a numeric attribute, with its value.
    std::optional<std::pair<std::string, double>> numberNamed(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            for (const auto& entry : numbers)
                if (entry.first == name) return entry;
        return std::nullopt;
    }
    std::string text(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            for (const auto& [key, value] : texts)
                if (key == name) return value;
        return "";
    }
};

herr_t readAttribute(hid_t dataset, const char* name, const H5A_info_t*, void* data) {
    auto& attributes = *static_cast<Attributes*>(data);
    const Handle attribute{H5Aopen(dataset, name, H5P_DEFAULT), H5Aclose};
    if (attribute.id < 0) return 0;
    const Handle type{H5Aget_type(attribute.id), H5Tclose};
    const Handle space{H5Aget_space(attribute.id), H5Sclose};
    const hssize_t count = H5Sget_simple_extent_npoints(space.id);
    const H5T_class_t kind = H5Tget_class(type.id);
    if ((kind == H5T_INTEGER || kind == H5T_FLOAT) && count >= 1 && count <= 1024) {
        std::vector<double> values(static_cast<std::size_t>(count));
        if (H5Aread(attribute.id, H5T_NATIVE_DOUBLE, values.data()) >= 0)
            attributes.numbers.emplace_back(lowered(name), values[0]);
    } else if (kind == H5T_STRING && count == 1 && H5Tis_variable_str(type.id) <= 0) {
        const std::size_t size = H5Tget_size(type.id);
        if (size == 0 || size > 256) return 0;
        std::string text(size, '\0');
        const Handle memoryType{H5Tcopy(type.id), H5Tclose};
        if (H5Aread(attribute.id, memoryType.id, text.data()) >= 0) {
            text.resize(std::strlen(text.c_str()));
            attributes.texts.emplace_back(lowered(name), text);
        }
    }
    return 0;
}

// The path of the dataset to read: options.dataset, or the only numeric one.
std::string chosenDataset(hid_t file, const std::string& name, const ColumnsOptions& options) {
    Found found;
    H5Ovisit2(file, H5_INDEX_NAME, H5_ITER_INC, visit, &found, H5O_INFO_BASIC);
    if (!options.dataset.empty()) {
        if (std::find(found.numeric.begin(), found.numeric.end(), options.dataset) != found.numeric.end())
            return options.dataset;
        const bool other = std::find(found.other.begin(), found.other.end(), options.dataset) != found.other.end();
        throw OptionError("dataset", "name a numeric dataset of " + name + " (" +
                                         (found.numeric.empty() ? "it has none" : listed(found.numeric)) + "), and " +
                                         options.dataset + (other ? " holds no numbers" : " is no dataset of it"));
    }
    if (found.numeric.size() == 1) return found.numeric[0];
    if (found.numeric.empty())
        throw FileError(name + ": an HDF5 file without a numeric dataset" +
                        (found.other.empty() ? std::string() : " (it holds " + listed(found.other) + ")"));
    throw OptionError("dataset", "name one of the numeric datasets of " + name + ": " + listed(found.numeric));
}

// A dataset whose storage cannot hold the samples its shape states: none
// stored at all, or (stored as they are, contiguous) fewer bytes.
void refuseUnstoredSamples(hid_t dataset, std::size_t frames, std::size_t channels, const std::string& name,
                           const std::string& path) {
    if (frames == 0 || channels == 0) return;
    const Handle type{H5Dget_type(dataset), H5Tclose};
    const Handle creation{H5Dget_create_plist(dataset), H5Pclose};
    const hsize_t stored = H5Dget_storage_size(dataset);
    const std::size_t size = H5Tget_size(type.id);
    const bool contiguous = H5Pget_layout(creation.id) == H5D_CONTIGUOUS;
    const bool fits = frames <= SIZE_MAX / channels / size && stored >= (contiguous ? frames * channels * size : 1);
    if (!fits)
        throw FileError(name + ": the dataset " + path + " states " + std::to_string(frames) + " x " +
                        std::to_string(channels) + " samples but stores " + std::to_string(stored) + " bytes");
}

}  // namespace

ColumnsFile readHdf5(const char* data, std::size_t size, const std::string& name, const ColumnsOptions& options) {
    const std::lock_guard<std::mutex> hold(libraryLock());
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    const Handle file{openImage(data, size), H5Fclose};
    if (file.id < 0) throw FileError(name + ": an HDF5 file that cannot be read");
    const std::string path = chosenDataset(file.id, name, options);
    const Handle dataset{H5Dopen2(file.id, path.c_str(), H5P_DEFAULT), H5Dclose};
    const Handle space{H5Dget_space(dataset.id), H5Sclose};
    const int rank = H5Sget_simple_extent_ndims(space.id);
    if (rank < 0 || rank > 2)
        throw FileError(name + ": the dataset " + path + " has " + std::to_string(rank) +
                        " dimensions; samples are one column, or rows by columns (two dimensions)");
    hsize_t dims[2] = {1, 1};
    if (rank > 0) H5Sget_simple_extent_dims(space.id, dims, nullptr);
    const std::size_t frames = static_cast<std::size_t>(dims[0]);
    const std::size_t channels = static_cast<std::size_t>(dims[1]);
    const std::optional<std::size_t> only = chosenChannel(options, channels, name);
    refuseUnstoredSamples(dataset.id, frames, channels, name, path);

    Attributes attributes;
    H5Aiterate2(dataset.id, H5_INDEX_NAME, H5_ITER_INC, nullptr, readAttribute, &attributes);
    const double scale = attributes.number({"scale", "scale_factor"}).value_or(1);
    const double offset = attributes.number({"offset", "add_offset"}).value_or(0);
    std::optional<StatedRate> base;
    if (const auto interval = attributes.numberNamed({"dt", "sample_interval", "x_increment", "xincrement"}))
        base = StatedRate{interval->second, false, "the attribute " + interval->first + " of " + path};
    else if (const auto rate = attributes.numberNamed({"sample_rate", "samplerate", "fs"}))
        base = StatedRate{rate->second, true, "the attribute " + rate->first + " of " + path};
    if (base && !(base->value > 0 && std::isfinite(base->value)))
        throw FileError(name + ": the dataset " + path + " states a time base of " + numberText(base->value) +
                        "; it must be a positive number");
    const std::string unit = attributes.text({"units", "unit"});

    const std::string leaf = path.substr(path.rfind('/') + 1);
    std::vector<Channel> columns;
    for (std::size_t c = 0; c < channels; ++c) {
        if (only && c != *only) continue;
        throwIfInterrupted("readColumns");
        ColumnBuilder column;
        double* out = nullptr;
        try {
            out = column.spare(frames);
        } catch (const std::bad_alloc&) {
            throw FileError(name + ": the dataset " + path + " states " + std::to_string(frames) +
                            " samples a column, more than memory holds");
        }
        if (frames > 0) {
            // Column c of the rows: the library converts the stored type to doubles.
            const hsize_t start[2] = {0, c}, count[2] = {frames, 1};
            const Handle memory{H5Screate_simple(1, count, nullptr), H5Sclose};
            const Handle selected{H5Scopy(space.id), H5Sclose};
            if (rank == 2) H5Sselect_hyperslab(selected.id, H5S_SELECT_SET, start, nullptr, count, nullptr);
            if (H5Dread(dataset.id, H5T_NATIVE_DOUBLE, memory.id, rank == 0 ? H5S_ALL : selected.id, H5P_DEFAULT,
                        out) < 0)
                throw FileError(name + ": the dataset " + path + " cannot be read");
        }
        if (scale != 1 || offset != 0)
            for (std::size_t k = 0; k < frames; ++k) out[k] = out[k] * scale + offset;
        column.added(frames);
        const std::string columnName = rank == 2 ? leaf + "_" + std::to_string(c) : leaf;
        columns.push_back(Channel{columnName, unit, static_cast<std::int64_t>(c), column.take()});
    }
    return captureColumns(name, std::move(columns), base, options);
}

}  // namespace quillet::columns
