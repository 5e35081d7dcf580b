/*
 * Turns projects into compact JSON by appending to a single string. projects_json_text owns that
 * string, a Writer refers to it, and write_list passes each item to its write function;
 * write_project calls write_list again for notes and servers. Only the layout and the further keys
 * go through the library's dump(). The Writer does not track nesting, so brackets and commas come
 * from the callers and the order of calls is the order of the text.
 */
#include "config/project_wire.hpp"

#include <string_view>

namespace quillpane::config {
namespace {

// Appends JSON tokens to one text, escaping strings as the JSON library does
// in its compact output (no ASCII escaping of other characters).
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // Copies unescaped runs in one piece: for a"b it appends a, then the escaped quote, then b as
  // the tail.
  void string(std::string_view text) {
    out_ += '"';
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be taken for control characters.
      const auto c = static_cast<unsigned char>(text[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out_.append(text.substr(plain, i - plain));
      plain = i + 1;
      switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          // Only values below 0x20 get here, so two hex digits suffice: 0x1f ends in 1f.
          out_ += "\\u00";
          out_ += kHex[c >> 4];
          out_ += kHex[c & 0xf];
        }
      }
    }
    out_.append(text.substr(plain));
    out_ += '"';
  }
  // A member key of the object being written; `First::Yes` for its first member.
  enum class First { No, Yes };
  // Names are escaped too, since further keys and note categories can hold any text.
  void key(std::string_view name, First first = First::No) {
    if (first == First::No) out_ += ',';
    string(name);
    out_ += ':';
  }
  void boolean(bool value) { out_ += value ? "true" : "false"; }
  void number(int64_t value) { out_ += std::to_string(value); }
  void value(const nlohmann::json& value) { out_ += value.dump(); }
  void raw(char c) { out_ += c; }

 private:
  std::string& out_;
};

void write_note(Writer& w, const NoteItem& note) {
  w.raw('{');
  w.key("id", Writer::First::Yes);
  w.string(note.id);
  w.key("content");
  w.string(note.content);
  w.key("attachments");
  w.raw('[');
  bool first = true;
  for (const auto& a : note.attachments) {
    if (!first) w.raw(',');
    first = false;
    w.raw('{');
    w.key("id", Writer::First::Yes);
    w.string(a.id);
    w.key("filePath");
    w.string(a.file_path);
    w.key("fileName");
    w.string(a.file_name);
    w.key("mimeType");
    w.string(a.mime_type);
    w.key("addedAt");
    w.string(a.added_at);
    w.raw('}');
  }
  w.raw(']');
  w.key("categoryValues");
  w.raw('{');
  // The keys are data here, so the loop has to find the first member itself; without categories
  // the result is {}.
  auto first_key = Writer::First::Yes;
  for (const auto& [category, value] : note.category_values) {
    w.key(category, first_key);
    first_key = Writer::First::No;
    w.string(value);
  }
  w.raw('}');
  w.key("starred");
  w.boolean(note.starred);
  w.key("createdAt");
  w.string(note.created_at);
  w.key("updatedAt");
  w.string(note.updated_at);
  w.raw('}');
}

void write_server(Writer& w, const PinnedServer& server) {
  w.raw('{');
  w.key("id", Writer::First::Yes);
  w.string(server.id);
  w.key("url");
  w.string(server.url);
  w.key("hostname");
  w.string(server.hostname);
  w.key("port");
  w.number(server.port);
  // An absent label is left out, not written as null.
  if (server.label) {
    w.key("label");
    w.string(*server.label);
  }
  w.key("pinnedAt");
  w.string(server.pinned_at);
  w.raw('}');
}

template <class T, class Write>
void write_list(Writer& w, const std::vector<T>& items, Write write) {
  w.raw('[');
  bool first = true;
  for (const auto& item : items) {
    if (!first) w.raw(',');
    first = false;
    write(w, item);
  }
  w.raw(']');
}

void write_project(Writer& w, const ProjectConfig& p) {
  w.raw('{');
  w.key("id", Writer::First::Yes);
  w.string(p.id);
  w.key("name");
  w.string(p.name);
  w.key("rootPath");
  w.string(p.root_path);
  w.key("terminalMode");
  w.string(terminal_mode_text(p.terminal_mode));
  if (p.native_terminal) {
    w.key("nativeTerminal");
    w.string(native_terminal_text(*p.native_terminal));
  }
  w.key("layout");
  w.value(p.layout);
  w.key("createdAt");
  w.string(p.created_at);
  w.key("updatedAt");
  w.string(p.updated_at);
  if (p.color) {
    w.key("color");
    w.string(*p.color);
  }
  if (p.group_id) {
    w.key("groupId");
    w.string(*p.group_id);
  }
  // false and absent look the same in the output: no member at all.
  if (p.is_temporary.value_or(false)) {
    w.key("isTemporary");
    w.boolean(true);
  }
  w.key("starred");
  w.boolean(p.starred);
  // No list leaves the member out, while an empty list gives [].
  if (p.notes) {
    w.key("notes");
    write_list(w, *p.notes, write_note);
  }
  if (p.pinned_servers) {
    w.key("pinnedServers");
    write_list(w, *p.pinned_servers, write_server);
  }
  // `extra` can be something other than an object; items() on an array would yield its indexes as
  // keys.
  if (p.extra.is_object()) {
    for (const auto& [key, value] : p.extra.items()) {
      // A named key in `extra` would otherwise appear twice in the object.
      if (is_project_key(key)) continue;
      w.key(key);
      w.value(value);
    }
  }
  w.raw('}');
}

}  // namespace

std::string projects_json_text(const std::vector<ProjectConfig>& projects) {
  std::string out;
  Writer w(out);
  write_list(w, projects, write_project);
  return out;
}

}  // namespace quillpane::config
