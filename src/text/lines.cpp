#include "text/lines.h"

namespace lumora {

int lastch(std::string_view ch) {
  for (int i = static_cast<int>(ch.size()); i >= 2; --i) {
    if (ch[i - 1] != ' ') return i;
  }
  return 1;
}

void linetab(std::span<char> ch) {
  const int length = lastch(std::string_view(ch.data(), ch.size()));
  // 1-based read position b and write position a, as in the algorithm.
  int a = 0;
  int b = 0;
  do {
    ++a;
    ++b;
    if (ch[b - 1] == ' ') {
      if (b == 1) {
        a = 0;  // a leading blank writes nothing
      } else {
        ch[a - 1] = '\t';
      }
      while (b < length && ch[b] == ' ') ++b;
    } else {
      ch[a - 1] = ch[b - 1];
    }
  } while (b < length);
  for (int i = a + 1; i <= length; ++i) ch[i - 1] = ' ';
}

}  // namespace lumora
