/*
 * Builds pack images in memory. A zeroed header gets its tag and stream name first, then each item
 * is appended as its own header, data and padding to kAlign. The common size, language count,
 * language table and finally the header's own sum are written only after the items, so that they
 * describe the finished layout. itemsFromFolder and itemsFromNames read whole files into PackItems
 * for buildPack, and every refusal is thrown as std::invalid_argument.
 */
#include "tools/pack/PackWriter.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/io/PackFormat.h"
#include "platform/names.h"

namespace {

// Writes little-endian over bytes that already exist; the vector is never grown here.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

void padTo(std::vector<uint8_t>& out, size_t size) {
  if (out.size() < size) out.resize(size, 0);
}

// Rounds up to a multiple of kAlign. With a kAlign of 128, for example, 300 becomes 384 and 384
// stays 384.
size_t aligned(size_t n) { return (n + pack::kAlign - 1) / pack::kAlign * pack::kAlign; }

// No terminator is written: the field relies on the zero fill, and a name exactly width long fills
// it completely.
void putText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t width) {
  if (text.size() > width) throw std::invalid_argument("name too long for its field: " + text);
  std::memcpy(out.data() + at, text.data(), text.size());
}

void appendItem(std::vector<uint8_t>& out, const PackItem& item) {
  const size_t at = out.size();
  padTo(out, at + pack::kHeaderSize);
  putU32(out, at, pack::kItemTag);
  putU32(out, at + pack::kItemSizeAt, uint32_t(item.data.size()));
  putText(out, at + pack::kItemNameAt, item.name, pack::kItemNameSize);
  // The header sum is taken while the sum field is still zero from padTo, and the data is added to
  // it. The field must therefore be written after tag, size and name and before anything else
  // changes.
  putU32(out, at + pack::kSumAt, pack::addToSum(pack::headerSum(out.data() + at), item.data.data(), item.data.size()));
  out.insert(out.end(), item.data.begin(), item.data.end());
  // Padding is measured from the start of the image, so each next item starts on a kAlign boundary
  // of the file.
  padTo(out, aligned(out.size()));
}

// The file's bytes, read whole: through a stream iterator every byte is a
// call, most of a pack's build under the sanitizers.
std::vector<uint8_t> fileBytes(std::ifstream& in) {
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  // A stream that failed to open reports a negative size here and reads nothing; the failed state
  // then throws below.
  std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!in) throw std::invalid_argument("cannot read a file to pack");
  return bytes;
}

}  // namespace

std::vector<uint8_t> buildPack(const std::string& streamName, const std::vector<PackItem>& common,
                               const std::vector<PackSection>& languages) {
  if (languages.size() > size_t(pack::kMaxLanguages)) throw std::invalid_argument("more than 8 languages");
  std::vector<uint8_t> out(pack::kHeaderSize, 0);
  putU32(out, 0, pack::kTag);
  putText(out, pack::kStreamNameAt, streamName, pack::kStreamNameSize);
  for (const PackItem& item : common) appendItem(out, item);
  // The common size is the image's length so far, header included, which is also the offset of the
  // first language section.
  putU32(out, pack::kCommonSizeAt, uint32_t(out.size()));
  putU32(out, pack::kLanguageCountAt, uint32_t(languages.size()));
  for (size_t i = 0; i < languages.size(); ++i) {
    const PackSection& section = languages[i];
    const size_t start = out.size();
    for (const PackItem& item : section.items) appendItem(out, item);
    if (!section.afterAlignment.empty()) {
      // The skip counts from the end of the stream's read, which is the
      // section's end in its last piece: both ends on the boundary.
      const auto toGroup = [&] {
        const size_t group = pack::kGroupAlign;
        // Pads relative to the section's start, not the file's. With a kGroupAlign of 256, for
        // example, a section 300 bytes long grows to 512.
        padTo(out, start + (out.size() - start + group - 1) / group * group);
      };
      toGroup();
      for (const PackItem& item : section.afterAlignment) appendItem(out, item);
      // The second padding puts the section's end on a boundary as well.
      toGroup();
    }
    // Each language entry is 8 bytes: a 4-byte tag, then the section's length from its start to
    // its end, padding included.
    const size_t entry = pack::kLanguagesAt + 8 * i;
    putText(out, entry, section.tag, 4);
    putU32(out, entry + 4, uint32_t(out.size() - start));
  }
  // Written last, so the sum covers every header field already in place.
  putU32(out, pack::kSumAt, pack::headerSum(out.data()));
  return out;
}

std::vector<PackItem> itemsFromFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<PackItem> items;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    PackItem item;
    item.name = fs::relative(entry.path(), folder).generic_string();
    std::ifstream in(entry.path(), std::ios::binary);
    item.data = fileBytes(in);
    items.push_back(std::move(item));
  }
  // Sorting by std::string comparison gives byte order, so the result does not depend on the
  // directory iteration order.
  std::sort(items.begin(), items.end(), [](const PackItem& a, const PackItem& b) { return a.name < b.name; });
  return items;
}

std::vector<PackItem> itemsFromNames(const std::string& folder, const std::vector<std::string>& names) {
  std::string root = folder;
  // A trailing '/' is added so the relative name can be appended to the folder.
  if (!root.empty() && root.back() != '/') root += '/';
  std::vector<PackItem> items;
  for (const std::string& name : names) {
    std::string rel;
    if (!mapDataName(name, rel)) throw std::invalid_argument("refused name: " + name);
    std::ifstream in(resolveBelow(root, rel), std::ios::binary);
    if (!in) throw std::invalid_argument("no file for " + name + " in " + folder);
    PackItem item;
    // The item keeps the requested name rather than the mapped path, so the loader finds it under
    // that name.
    item.name = name;
    item.data = fileBytes(in);
    items.push_back(std::move(item));
  }
  return items;
}
