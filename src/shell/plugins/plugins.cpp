/*
 * Answers the plugin commands that pages call, covering application identity, events, paths,
 * windows, dialogs, process control and opening links. A call enters through serve(), which checks
 * the permission table, finds the handler by the full command name and hands it a Call that
 * bundles the shell, the arguments and the responder. Handlers read and check their arguments
 * first, then act on the shell, and answer through the responder with a value or an error text.
 * Most answer before they return; dialogs answer later from a callback that keeps its own copy of
 * the responder.
 */
#include "shell/plugins/plugins.hpp"

#include <glib.h>

#include <cctype>
#include <functional>
#include <memory>
#include <regex>
#include <unordered_map>

#include "base/args.hpp"
#include "base/home_dir.hpp"
#include "base/process/process.hpp"
#include "base/text/trim.hpp"
#include "shell/plugins/permissions.hpp"

namespace quillpane::shell::plugins {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Holds references to objects owned by serve() and its caller, so it must not outlive the
// handler's run. Work that finishes later has to copy what it needs, as the dialog callbacks do
// with the responder.
struct Call {
  Shell& shell;
  const AppInfo& app;
  Invocation& call;
  args::Reader in;

  void ok(const json& value = nullptr) { call.responder->resolve(value); }
  void fail(const std::string& error) { call.responder->reject(error); }
  // The window a window command acts on: `label` when given, else the caller.
  Result<std::string> label() {
    // A label that cannot be read comes back as an error; only an absent one falls back to the
    // calling window.
    return TRY(in.optional<std::string>("label")).value_or(call.window);
  }
};

// Sends the error itself when the result failed, so after false the handler must return without
// answering again. In a chain joined by || the first failure stops the rest, which keeps it to one
// rejection.
template <typename T>
bool read(Call& c, const Result<T>& r) {
  if (!r) c.fail(r.error());
  return r.ok();
}

json position_json(PhysicalPosition p) { return {{"x", p.x}, {"y", p.y}}; }
json size_json(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }
json monitor_json(const Monitor& m) {
  return {{"name", m.name}, {"position", position_json(m.position)}, {"size", size_json(m.size)},
          {"scaleFactor", m.scale_factor}};
}

// Takes the shell query as a member pointer, so one body serves each window getter; to_json turns
// the plain result into what the page receives.
template <typename T, typename F>
void window_query(Call& c, Result<T> (Shell::*query)(const std::string&), F to_json) {
  auto label = c.label();
  if (!read(c, label)) return;
  auto r = (c.shell.*query)(*label);
  if (!r) return c.fail(r.error());
  c.ok(to_json(*r));
}

// Success answers null, since a change has no value to report. The change runs only once the label
// has been read, and its error text reaches the page as it is.
void window_change(Call& c, const std::function<Status(const std::string&)>& change) {
  auto label = c.label();
  if (!read(c, label)) return;
  auto s = change(*label);
  if (!s) return c.fail(s.error());
  c.ok();
}

Result<std::string> resolve_directory(const std::string& name, Shell& shell) {
  if (name == "home") return TRY(home_dir()).string();
  // Both names lead to the same directory; the shell makes no difference between roaming and local
  // data here.
  if (name == "appData" || name == "appLocalData") return TRY(shell.app_data_dir()).string();
  if (name == "temp") return fs::temp_directory_path().string();
  return err("unknown directory: " + name);
}

// A notice answers nothing; a question answers whether the user said yes.
enum class Asks { Nothing, YesOrNo };

void message_dialog(Call& c, Asks asks) {
  const bool question = asks == Asks::YesOrNo;
  auto message = c.in.required<std::string>("message");
  if (!read(c, message)) return;
  MessageDialogOptions o;
  o.message = *message;
  // Only a question offers a way to say no; a notice has nothing to cancel.
  o.with_cancel = question;
  auto title = c.in.optional<std::string>("title");
  auto kind = c.in.optional<std::string>("kind");
  auto ok_label = c.in.optional<std::string>("okLabel");
  auto cancel_label = c.in.optional<std::string>("cancelLabel");
  // The optional fields are all checked before any is used, because reading the value of a failed
  // result is not allowed.
  if (!read(c, title) || !read(c, kind) || !read(c, ok_label) || !read(c, cancel_label)) return;
  o.title = title->value_or(c.app.name);
  o.kind = kind->value_or("info");
  o.ok_label = *ok_label;
  o.cancel_label = *cancel_label;
  // The dialog may be answered after serve() has returned and c is gone, so the callback captures
  // the responder and the flag by value and nothing by reference.
  c.shell.message_dialog(c.call.window, std::move(o), [responder = c.call.responder, question](bool yes) {
    responder->resolve(question ? json(yes) : json());
  });
}

// A missing or null list means no filters, while a wrong type is an error. One malformed entry
// fails the whole list.
Result<std::vector<FileFilter>> read_filters(const json& args) {
  std::vector<FileFilter> out;
  auto it = args.find("filters");
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array()) return err("invalid args `filters`: expected a sequence");
  for (const auto& f : *it) {
    // The null default makes a missing key fail the same type test as a key of the wrong type, so
    // the reads below can rely on both being there.
    if (!f.is_object() || !f.value("name", json()).is_string() || !f.value("extensions", json()).is_array())
      return err("invalid args `filters`: expected {name, extensions}");
    FileFilter filter{f["name"].get<std::string>(), {}};
    for (const auto& e : f["extensions"])
      if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    out.push_back(std::move(filter));
  }
  return out;
}

enum class FileChoice { Open, Save };

// The page gets null, one path or an array of paths, depending on the choice and on what the user
// picked.
void file_dialog(Call& c, FileChoice choice) {
  const bool save = choice == FileChoice::Save;
  FileDialogOptions o;
  o.save = save;
  auto title = c.in.optional<std::string>("title");
  auto default_path = c.in.optional<std::string>("defaultPath");
  auto directory = c.in.optional<bool>("directory");
  auto multiple = c.in.optional<bool>("multiple");
  if (!read(c, title) || !read(c, default_path) || !read(c, directory) || !read(c, multiple)) return;
  // Filters are a nested structure, so they are read from the raw arguments rather than through
  // the reader.
  auto filters = read_filters(c.call.args);
  if (!read(c, filters)) return;
  o.title = title->value_or("");
  o.default_path = *default_path;
  o.directory = directory->value_or(false);
  o.multiple = multiple->value_or(false);
  o.filters = std::move(filters).value();
  // Saving yields a single path even when the page asked for multiple. This is worked out before o
  // is moved into the call below.
  const bool many = o.multiple && !save;
  c.shell.file_dialog(c.call.window, std::move(o), [responder = c.call.responder, many](std::vector<std::string> paths) {
    // No paths means nothing was chosen, and the page gets null rather than an empty array.
    if (paths.empty()) return responder->resolve_null();
    // The shape follows the request, not the count: with multiple set, one chosen file still
    // arrives as an array of one.
    if (many) return responder->resolve(json(paths));
    responder->resolve(json(paths.front()));
  });
}

using Handler = std::function<void(Call&)>;

// Built once on first use and read by both serves() and serve(). Each key must also be in the
// permission table, or serve() refuses the call before looking here.
const std::unordered_map<std::string, Handler>& handlers() {
  static const std::unordered_map<std::string, Handler> h = {
      // Application identity.
      {"plugin:app|version", [](Call& c) { c.ok(c.app.version); }},
      {"plugin:app|shell_version", [](Call& c) { c.ok(c.app.version); }},
      {"plugin:app|name", [](Call& c) { c.ok(c.app.name); }},
      {"plugin:app|identifier", [](Call& c) { c.ok(c.app.identifier); }},

      // Events. Listening is kept by the page itself; native code only delivers.
      {"plugin:event|emit",
       [](Call& c) {
         auto event = c.in.required<std::string>("event");
         if (!read(c, event)) return;
         (void)c.shell.emit(*event, c.call.args.value("payload", json()));
         // The status of the emit is dropped, so the page gets null whether or not the event was
         // delivered.
         c.ok();
       }},
      {"plugin:event|emit_to",
       [](Call& c) {
         auto target = c.in.required<std::string>("target");
         if (!read(c, target)) return;
         auto event = c.in.required<std::string>("event");
         if (!read(c, event)) return;
         (void)c.shell.emit_to(*target, *event, c.call.args.value("payload", json()));
         c.ok();
       }},
      {"plugin:event|listen", [](Call& c) { c.ok(); }},
      {"plugin:event|unlisten", [](Call& c) { c.ok(); }},

      // Paths.
      {"plugin:path|resolve_directory",
       [](Call& c) {
         auto directory = c.in.required<std::string>("directory");
         if (!read(c, directory)) return;
         auto path = resolve_directory(*directory, c.shell);
         if (!path) return c.fail(path.error());
         c.ok(*path);
       }},
      {"plugin:path|basename",
       [](Call& c) {
         auto p = c.in.required<std::string>("path");
         // "/a/b.txt" gives "b.txt"; a path ending in a slash, such as "/a/", gives an empty name.
         if (read(c, p)) c.ok(fs::path(*p).filename().string());
       }},
      {"plugin:path|dirname",
       [](Call& c) {
         auto p = c.in.required<std::string>("path");
         if (read(c, p)) c.ok(fs::path(*p).parent_path().string());
       }},
      {"plugin:path|extname",
       [](Call& c) {
         auto p = c.in.required<std::string>("path");
         if (!read(c, p)) return;
         auto ext = fs::path(*p).extension().string();
         // extension() keeps the dot, which is cut off here: "a.tar.gz" gives "gz". A name such as
         // ".profile" has no extension, and the test keeps substr(1) from throwing on the empty
         // string.
         c.ok(ext.empty() ? ext : ext.substr(1));
       }},
      {"plugin:path|is_absolute",
       [](Call& c) {
         auto p = c.in.required<std::string>("path");
         if (read(c, p)) c.ok(fs::path(*p).is_absolute());
       }},
      {"plugin:path|join",
       [](Call& c) {
         auto parts = c.in.required<std::vector<std::string>>("paths");
         if (!read(c, parts)) return;
         fs::path out;
         // An absolute part replaces what was joined before it, so "a" and "/b" give "/b".
         for (const auto& p : *parts) out /= p;
         // Normalizing works on the text alone and never asks the disk: "a/../b" becomes "b" even
         // if "a" is a symbolic link.
         c.ok(out.lexically_normal().string());
       }},
      {"plugin:path|normalize",
       [](Call& c) {
         auto p = c.in.required<std::string>("path");
         if (read(c, p)) c.ok(fs::path(*p).lexically_normal().string());
       }},
      {"plugin:path|resolve",
       [](Call& c) {
         auto parts = c.in.required<std::vector<std::string>>("paths");
         if (!read(c, parts)) return;
         // Starting from the process's working directory makes relative parts absolute: in "/w",
         // the parts "a" and "../b" give "/w/b". An absolute part discards that start.
         fs::path out = fs::current_path();
         for (const auto& p : *parts) out /= p;
         c.ok(out.lexically_normal().string());
       }},

      // Windows.
      {"plugin:window|get_all_windows", [](Call& c) { c.ok(c.shell.window_labels()); }},
      {"plugin:window|outer_position", [](Call& c) { window_query(c, &Shell::outer_position, position_json); }},
      {"plugin:window|inner_position", [](Call& c) { window_query(c, &Shell::inner_position, position_json); }},
      {"plugin:window|outer_size", [](Call& c) { window_query(c, &Shell::outer_size, size_json); }},
      {"plugin:window|inner_size", [](Call& c) { window_query(c, &Shell::inner_size, size_json); }},
      {"plugin:window|is_maximized", [](Call& c) { window_query(c, &Shell::is_maximized, [](bool b) { return json(b); }); }},
      {"plugin:window|is_visible", [](Call& c) { window_query(c, &Shell::is_visible, [](bool b) { return json(b); }); }},
      {"plugin:window|scale_factor", [](Call& c) { window_query(c, &Shell::scale_factor, [](double d) { return json(d); }); }},
      {"plugin:window|cursor_position",
       [](Call& c) {
         auto p = c.shell.cursor_position();
         if (!p) return c.fail("the cursor position is not available");
         c.ok(json{{"x", p->x}, {"y", p->y}});
       }},
      {"plugin:window|available_monitors",
       [](Call& c) {
         json out = json::array();
         for (const auto& m : c.shell.monitors()) out.push_back(monitor_json(m));
         c.ok(out);
       }},
      {"plugin:window|primary_monitor",
       [](Call& c) {
         auto monitors = c.shell.monitors();
         // The first monitor in the shell's list counts as the primary one, so each shell must put
         // it there. With no monitors the answer is null, not an error.
         c.ok(monitors.empty() ? json() : monitor_json(monitors.front()));
       }},
      {"plugin:window|hide", [](Call& c) { window_change(c, [&](const std::string& l) { return c.shell.hide(l); }); }},
      {"plugin:window|show", [](Call& c) { window_change(c, [&](const std::string& l) { return c.shell.show(l); }); }},
      {"plugin:window|set_title",
       [](Call& c) {
         auto title = c.in.required<std::string>("value");
         if (!read(c, title)) return;
         window_change(c, [&](const std::string& l) { return c.shell.set_title(l, *title); });
       }},
      {"plugin:window|set_position",
       [](Call& c) {
         auto value = c.in.required<nlohmann::json>("value");
         if (!read(c, value)) return;
         // The position is an object inside "value", so a second reader checks its fields under
         // the same command name. The coordinates are signed and may be negative.
         args::Reader at(c.call.command, *value);
         auto x = at.required<int32_t>("x");
         if (!read(c, x)) return;
         auto y = at.required<int32_t>("y");
         if (!read(c, y)) return;
         window_change(c, [&](const std::string& l) { return c.shell.set_position(l, {*x, *y}); });
       }},
      {"plugin:window|set_ignore_cursor_events",
       [](Call& c) {
         auto ignore = c.in.required<bool>("value");
         if (!read(c, ignore)) return;
         window_change(c, [&](const std::string& l) { return c.shell.set_ignore_cursor_events(l, *ignore); });
       }},
      {"plugin:window|internal_toggle_maximize",
       [](Call& c) {
         window_change(c, [&](const std::string& l) -> Status {
           // The state is asked for first, and if that fails the error is returned with nothing
           // changed. The written return type lets this error and the result of either change
           // leave as a Status.
           return TRY(c.shell.is_maximized(l)) ? c.shell.unmaximize(l) : c.shell.maximize(l);
         });
       }},

      // Dialogs.
      {"plugin:dialog|message", [](Call& c) { message_dialog(c, Asks::Nothing); }},
      {"plugin:dialog|ask", [](Call& c) { message_dialog(c, Asks::YesOrNo); }},
      {"plugin:dialog|confirm", [](Call& c) { message_dialog(c, Asks::YesOrNo); }},
      {"plugin:dialog|open", [](Call& c) { file_dialog(c, FileChoice::Open); }},
      {"plugin:dialog|save", [](Call& c) { file_dialog(c, FileChoice::Save); }},

      // Process.
      {"plugin:process|exit",
       [](Call& c) {
         auto code = c.in.optional<int32_t>("code");
         if (!read(c, code)) return;
         // The answer goes out before the exit is requested, so it does not depend on what
         // shutting down does to the page. An unreadable code has already ended the call without
         // exiting.
         c.ok();
         c.shell.request_exit(code->value_or(0));
       }},
      {"plugin:process|restart",
       [](Call& c) {
         // Answered first for the same reason as in exit.
         c.ok();
         c.shell.relaunch();
       }},

      // Opening links with the desktop's handler.
      {"plugin:shell|open",
       [](Call& c) {
         auto target = c.in.required<std::string>("path");
         if (!read(c, target)) return;
         // Both checks must pass before a process is started. This one limits the schemes; the
         // next looks inside mail links, which this one accepts whatever their query holds.
         if (!valid_open_target(*target)) return c.fail("Refused to open '" + *target + "': only http, https, mailto and tel links are opened");
         if (asks_to_attach_files(*target))
           return c.fail("Refused to open '" + *target + "': mail links may not attach files");
         // The target is handed over as an argument of its own. The page is answered once the
         // program has started, without waiting for the link to open.
         auto started = process::start_detached(process::Command("xdg-open", {*target}));
         if (!started) return c.fail("Failed to open " + *target + ": " + started.error());
         c.ok();
       }},
  };
  return h;
}

}  // namespace

// Tells only that a handler exists; whether a given window may call it is decided in serve().
bool serves(const std::string& command) { return handlers().contains(command); }

bool valid_open_target(const std::string& target) {
  // A bracketed IPv6 host (a server on [::1]) is taken whole, or not at all.
  static const std::regex pattern(
      R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+|^https?://\[[0-9A-Fa-f:.]+\](:[0-9]{1,5})?([/?#]\S*)?$)");
  return std::regex_search(target, pattern);
}

bool asks_to_attach_files(std::string_view target) {
  const auto lower = [](std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
  };
  if (!lower(std::string(target)).starts_with("mailto:")) return false;
  // Positions are taken from the original text; only the scheme test uses a lowered copy.
  const auto query = target.find('?');
  if (query == std::string_view::npos) return false;
  std::string_view rest = target.substr(query + 1);
  while (!rest.empty()) {
    const auto end = rest.find('&');
    const auto field = rest.substr(0, end);
    // The last field has no "&" after it, so the rest becomes empty and the loop ends.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // A field without "=" is taken whole as the name, so a bare "attach" is caught too.
    const std::string key(field.substr(0, field.find('=')));
    // Mail programs decode the names too ("%61ttach").
    std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_string(key.c_str(), nullptr), &g_free);
    if (!decoded) return true;  // undecodable: not worth the doubt
    // Trimming and lowering come after decoding, because escapes can hide spaces and capitals:
    // "%20Attach" becomes "attach".
    const std::string name = lower(std::string(text::trim(decoded.get())));
    // The prefix test covers "attachment" and similar names as well as "attach".
    if (name.starts_with("attach")) return true;
  }
  return false;
}

// Permission is checked before the handler is looked up, so a refused command gets the same kind
// of error whether or not it is served. A granted command without a handler, such as
// "plugin:menu|append", is reported as not found.
void serve(Shell& shell, const AppInfo& app, Invocation call) {
  if (!allowed(call.window, call.command)) return call.responder->reject(not_allowed_error(call.command));
  auto it = handlers().find(call.command);
  if (it == handlers().end()) return call.responder->reject(command_not_found_error(call.command));
  // Refers to the by-value parameter call, which lives until this function returns and so covers
  // the handler's whole run.
  Call c{shell, app, call, args::Reader(call.command, call.args)};
  it->second(c);
}

}  // namespace quillpane::shell::plugins
