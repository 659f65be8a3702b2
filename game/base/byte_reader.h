#pragma once
// Splits a table's bytes into rows of cells: comma-separated, with quoted cells that may hold
// commas, doubled quotes and line breaks, and the text \n standing for a line break.

#include <string>
#include <string_view>

#include "game/base/better_list.h"

namespace lockup {

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool canRead() const { return pos_ < bytes_.size(); }
  // The next line without its end byte; false at the end. With skipEmptyLines, bytes below 32
  // (blank lines, the rest of a CR LF, leading tabs) are skipped first.
  bool ReadLine(bool skipEmptyLines, std::string& line);
  // The next row, or null at the end. The list is shared and cleared by the next call.
  const BetterList<std::string>* ReadCSV();
  // 1-based line of the file on which the last row read began.
  int rowLine() const { return rowLine_; }

 private:
  int LineAt(size_t pos);

  std::string_view bytes_;
  size_t pos_ = 0;
  size_t lineStart_ = 0;
  size_t counted_ = 0;
  int lines_ = 0;
  int rowLine_ = 0;
  BetterList<std::string> row_;
};

}  // namespace lockup
