/*
 * Handles the console and file side of writing an example file: asking before a replacement,
 * writing the content and reporting a failure. The question and the writing are separate calls,
 * and write_example_file replaces without asking, so a caller must confirm first.
 */
#include "lumora/example_output.h"

#include <fstream>
#include <ostream>
#include <string>

#include "text/lines.h"

namespace lumora {

namespace {

constexpr std::size_t kAnswerLength = 500;

}  // namespace

bool confirm_overwrite(Prompt& prompt, std::string_view name) {
  prompt.out << "\nThe existing file " << name << " will be overwritten, \n"
             << "do you want to continue ? (Y/N)\n";
  prompt.out.flush();  // the question shows before the answer is awaited
  std::string answer(kAnswerLength, ' ');
  const FreeformReader::Item items[] = {FreeformReader::Item::text(answer, kAnswerLength)};
  // Without an answer (end of input) the file stays as it is.
  if (prompt.answers.read(items) != FreeformReader::Status::ok) return false;
  // A blank answer leaves a single blank here, which matches neither letter and so refuses.
  const std::string_view word(answer.data(), lastch(answer));
  return word == "Y" || word == "y";
}

bool write_example_file(Prompt& prompt, const std::filesystem::path& path, std::string_view name,
                        std::string_view content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) {
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the test below.
    file.close();
    if (file) return true;
  }
  report_file_failure(prompt.out, name);
  return false;
}

void report_file_failure(std::ostream& out, std::string_view name) {
  out << "\nError during opening/writing file " << name << "\n\n";
  out.flush();
}

}  // namespace lumora
