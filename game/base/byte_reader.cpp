/*
 * Turns a table's text into rows of cells in one forward pass. ReadCSV pulls lines through
 * ReadLine, joins further lines while a quoted cell is open, and collects the cells in a row list
 * that it reuses. LineAt follows behind the read position to give each row its line number.
 */
#include "game/base/byte_reader.h"

namespace lockup {

namespace {
void ReplaceBackslashN(std::string& s) {
  size_t at = 0;
  while ((at = s.find("\\n", at)) != std::string::npos) s.replace(at, 2, "\n"), ++at;
}

// Stepping past the kept quote stops it from pairing with the next one, so four quotes become two.
std::string Undouble(std::string s) {
  size_t at = 0;
  while ((at = s.find("\"\"", at)) != std::string::npos) s.erase(at, 1), ++at;
  return s;
}
}  // namespace

bool ByteReader::ReadLine(bool skipEmptyLines, std::string& line) {
  if (skipEmptyLines)
    while (pos_ < bytes_.size() && static_cast<unsigned char>(bytes_[pos_]) < 32) ++pos_;
  if (pos_ >= bytes_.size()) return false;
  lineStart_ = pos_;
  size_t end = pos_;
  while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
  line.assign(bytes_.substr(pos_, end - pos_));
  pos_ = end < bytes_.size() ? end + 1 : end;  // only the one end byte is consumed
  return true;
}

int ByteReader::LineAt(size_t pos) {
  // Counts line ends incrementally; rows are read forwards.
  for (; counted_ < pos && counted_ < bytes_.size(); ++counted_) {
    char c = bytes_[counted_];
    if (c == '\n' || (c == '\r' && (counted_ + 1 >= bytes_.size() || bytes_[counted_ + 1] != '\n'))) ++lines_;
  }
  return lines_ + 1;
}

const BetterList<std::string>* ByteReader::ReadCSV() {
  row_.Clear();
  std::string line;
  bool inQuotes = false;
  size_t wordStart = 0;
  while (canRead()) {
    if (!inQuotes) {
      if (!ReadLine(true, line)) return nullptr;
      rowLine_ = LineAt(lineStart_);
      ReplaceBackslashN(line);
      wordStart = 0;
    } else {
      std::string more;
      if (!ReadLine(false, more)) return nullptr;
      ReplaceBackslashN(more);
      line += '\n';
      line += more;
    }
    const size_t n = line.size();
    // After a continuation line the scan restarts at the open cell's first character, because
    // wordStart survives the join.
    for (size_t i = wordStart; i < n; ++i) {
      char c = line[i];
      if (c == ',' && !inQuotes) {
        row_.Add(line.substr(wordStart, i - wordStart));
        wordStart = i + 1;
      } else if (c == '"') {
        if (!inQuotes) {
          inQuotes = true;
          wordStart = i + 1;
        } else if (i + 1 == n) {
          row_.Add(Undouble(line.substr(wordStart, i - wordStart)));
          return &row_;
        } else if (line[i + 1] == '"') {
          ++i;  // an escaped quote
        } else {
          row_.Add(Undouble(line.substr(wordStart, i - wordStart)));
          inQuotes = false;
          if (line[i + 1] == ',') ++i;
          wordStart = i + 1;
        }
      }
    }
    // Text left inside an open quote needs another line; otherwise it is the last cell.
    if (wordStart < n) {
      if (inQuotes) continue;
      row_.Add(line.substr(wordStart));
      return &row_;
    }
    // A row ending in a comma has an empty last cell: "a," gives "a" and "".
    row_.Add(std::string());
    return &row_;
  }
  return nullptr;
}

}  // namespace lockup
