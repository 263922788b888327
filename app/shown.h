// What the window shows after each command: handle text, the messages, the error box's text.
// Plain functions, so the decisions are tested without a window.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "mapping/mapped_file.h"
#include "mapping/save_check.h"

namespace filemap::app {

inline constexpr std::string_view kCannotOpenFile = "Невозможно открыть файл.";
inline constexpr std::string_view kCannotCreateMapping = "Невозможно создать File Mapping.";
inline constexpr std::string_view kCannotSave = "Невозможно сохранить изменения в файл.";
inline constexpr std::string_view kPartlyOverwritten =
    "Невозможно сохранить изменения в файл. Файл мог быть перезаписан частично.";
inline constexpr std::string_view kReadIncompletely =
    "Файл прочитан не полностью: часть его не удалось прочитать с диска.";
inline constexpr std::string_view kCannotShowOpenDialog =
    "Невозможно открыть окно выбора файла: открыто слишком много файлов.";

// The question before a save that may overwrite someone else's changes, and its two answers.
inline constexpr std::string_view kSaveAnyway = "Сохранить";
inline constexpr std::string_view kDoNotSave = "Не сохранять";

// "$" and the handle as an unsigned 32-bit number in upper-case hex, at least eight digits.
[[nodiscard]] std::string handle_text(Handle handle);

// A command's outcome on screen: a panel's new caption, a message box, or neither.
struct Shown {
  std::optional<std::string> caption;
  std::optional<std::string_view> message;
};

[[nodiscard]] Shown shown_after_open(const std::optional<Handle>& file_handle);
[[nodiscard]] Shown shown_after_create_mapping(const CreateMappingResult& result);
// A text that reached no file was not saved, as much as one the file refused; an empty memo has
// nothing to lose.
[[nodiscard]] std::optional<std::string_view> message_after_save(SaveOutcome outcome,
                                                                 std::size_t text_bytes);
[[nodiscard]] std::optional<std::string_view> message_after_close_all(CloseOutcome outcome);
// The reason the save may do harm, then the question; nullopt when there is nothing to ask.
[[nodiscard]] std::optional<std::string> question_before_save(SaveRisk risk);

// The error box's text for an error raised inside a handler: its message, with a full stop added
// when the last character's code is above the full stop's.
[[nodiscard]] std::string error_box_text(const std::exception& error);
[[nodiscard]] std::string with_full_stop(std::string message);

}  // namespace filemap::app
