/*
 * Answers page calls about projects, groups, notes, settings, workspaces, custom themes and window
 * sessions by passing them to the config, notes and storage modules. The args::Kind
 * specializations teach args::Reader to turn a JSON argument into a whole record, so a handler
 * holds either a typed value or an error text before it calls a store function. with_argument
 * joins those two steps for handlers that need nothing but one argument; the image and window
 * session handlers read their arguments themselves. store_commands registers all handlers on one
 * serial queue, which is what keeps saves and reads in call order.
 */
#include <type_traits>

#include <nlohmann/json.hpp>

#include "commands/command_lists.hpp"
#include "config/custom_themes.hpp"
#include "config/field_reader.hpp"
#include "config/groups.hpp"
#include "config/project_storage.hpp"
#include "config/project_wire.hpp"
#include "config/sessions.hpp"
#include "config/settings.hpp"
#include "config/workspaces.hpp"
#include "notes/config.hpp"
#include "storage/data_dir.hpp"
#include "storage/note_attachments.hpp"

// Record arguments, read with the record readers' own reasons.
namespace quillpane::args {

// Reader picks a specialization by the requested type, and C++ wants it declared before the first
// use that would instantiate the general template. These therefore stand ahead of the handlers,
// and a new record type needs its own entry here before with_argument can name it.
template <>
struct Kind<config::ProjectConfig> {
  static Result<config::ProjectConfig> read(const nlohmann::json& v) { return config::project_from_json(v); }
};
template <>
struct Kind<std::vector<config::ProjectConfig>> {
  static Result<std::vector<config::ProjectConfig>> read(const nlohmann::json& v) {
    // One bad element fails the whole list: a valid project followed by the number 5 is refused
    // with the reason for the 5, and no shorter list reaches the store.
    return config::fields::list<config::ProjectConfig>(v, config::project_from_json);
  }
};
template <>
struct Kind<config::ProjectGroup> {
  static Result<config::ProjectGroup> read(const nlohmann::json& v) { return config::group_from_json(v); }
};
template <>
struct Kind<std::vector<config::ProjectGroup>> {
  static Result<std::vector<config::ProjectGroup>> read(const nlohmann::json& v) {
    return config::fields::list<config::ProjectGroup>(v, config::group_from_json);
  }
};
template <>
struct Kind<notes::NotesConfig> {
  static Result<notes::NotesConfig> read(const nlohmann::json& v) { return notes::notes_config_from_json(v); }
};
template <>
struct Kind<config::settings::SettingsData> {
  static Result<config::settings::SettingsData> read(const nlohmann::json& v) {
    return config::settings::settings_from_json(v);
  }
};
template <>
struct Kind<config::workspaces::WorkspaceData> {
  static Result<config::workspaces::WorkspaceData> read(const nlohmann::json& v) {
    return config::workspaces::workspaces_from_json(v);
  }
};

}  // namespace quillpane::args

namespace quillpane::commands {
namespace {

using dispatcher::reply;
using dispatcher::reply_error;
using shell::Invocation;

// The store's commands share one queue: un-awaited calls from a page take
// effect one at a time, in the order they were made.
constexpr const char* kStoreQueue = "store";

// Reads one required argument and hands it to `store`, answering its result.
template <class T, class Store>
void with_argument(Invocation& call, const char* key, Store store) {
  // The reader is given the command name because its errors quote it, as in "invalid args `config`
  // for command `save_project`".
  args::Reader in(call.command, call.args);
  auto value = in.required<T>(key);
  if (!value) return reply_error(call, value.error());
  // Reached only with a value that parsed, so a store function does no argument checks of its own
  // for shape. Store is deduced from a bare function name, which works only while that name has a
  // single overload.
  reply(call, store(*value));
}

void list_projects(App&, Invocation& call) {
  auto projects = config::storage::list();
  if (!projects) return reply_error(call, projects.error());
  // Sent as finished text because the records have a fixed key order, id and name first. A plain
  // nlohmann::json object keeps its keys sorted, so passing the list through one would lose that
  // order.
  call.responder->resolve_text(config::projects_json_text(*projects));
}
void save_project(App&, Invocation& call) {
  with_argument<config::ProjectConfig>(call, "config", config::storage::save);
}
void delete_project(App&, Invocation& call) { with_argument<std::string>(call, "id", config::storage::remove); }
void save_projects_order(App&, Invocation& call) {
  // The order arrives as full project records, not ids, so each entry must satisfy the same reader
  // as save_project.
  with_argument<std::vector<config::ProjectConfig>>(call, "projects", config::storage::save_order);
}

void list_groups(App&, Invocation& call) { reply(call, config::groups::list()); }
void save_group(App&, Invocation& call) { with_argument<config::ProjectGroup>(call, "group", config::groups::save); }
void delete_group(App&, Invocation& call) { with_argument<std::string>(call, "id", config::groups::remove); }
void save_groups_order(App&, Invocation& call) {
  with_argument<std::vector<config::ProjectGroup>>(call, "groups", config::groups::save_order);
}

void notes_get_config(App&, Invocation& call) { reply(call, notes::config::get()); }
void notes_save_config(App&, Invocation& call) {
  with_argument<notes::NotesConfig>(call, "config", notes::config::save);
}

// The image arrives as a JSON array of numbers, each of which must fit a byte: [0, 255] is
// accepted, while [0, 255, 256] is refused. Both arguments are read before the data directory is
// looked up, so a refused call leaves the disk alone.
void notes_save_image(App& app, Invocation& call) {
  args::Reader in(call.command, call.args);
  auto read = in.read(args::req<std::vector<uint8_t>>("data"), args::req<std::string>("mimeType"));
  if (!read) return reply_error(call, read.error());
  auto& [data, mime_type] = *read;
  auto data_dir = storage::resolve_data_dir(app.shell);
  if (!data_dir) return reply_error(call, "Failed to get app data dir: " + data_dir.error());
  reply(call, storage::save_note_image(*data_dir, data, mime_type));
}

void notes_copy_image(App& app, Invocation& call) {
  args::Reader in(call.command, call.args);
  auto source_path = in.required<std::string>("sourcePath");
  if (!source_path) return reply_error(call, source_path.error());
  // Looked up only after the argument has been read, so a call without sourcePath reports that and
  // not a directory problem.
  auto data_dir = storage::resolve_data_dir(app.shell);
  if (!data_dir) return reply_error(call, "Failed to get app data dir: " + data_dir.error());
  reply(call, storage::copy_note_image(*data_dir, *source_path));
}

void get_settings(App&, Invocation& call) {
  reply(call, config::settings::get());
}
void save_settings(App&, Invocation& call) {
  with_argument<config::settings::SettingsData>(call, "settings", config::settings::save);
}

void get_workspaces(App&, Invocation& call) {
  reply(call, config::workspaces::get());
}
void save_workspaces(App&, Invocation& call) {
  with_argument<config::workspaces::WorkspaceData>(call, "data", config::workspaces::save);
}

// Resolved directly, without reply, because get has no error to pass on here.
void get_custom_themes(App&, Invocation& call) { call.responder->resolve(config::custom_themes::get()); }
void save_custom_themes(App&, Invocation& call) {
  // The argument type is raw JSON, so any shape is passed to the store, null included. Only a call
  // that lacks the themes key is refused.
  with_argument<nlohmann::json>(call, "themes", config::custom_themes::save);
}

void save_window_session(App&, Invocation& call) {
  args::Reader in(call.command, call.args);
  // The order here must match the structured binding below. x and y share a type, as do width and
  // height, so swapping a pair would still compile and store the wrong numbers. The active project
  // and the position may be absent, and then stay empty.
  auto read = in.read(args::req<std::string>("windowLabel"), args::req<std::string>("windowType"),
                      args::req<std::vector<std::string>>("projectIds"), args::opt<std::string>("activeProjectId"),
                      args::opt<int32_t>("x"), args::opt<int32_t>("y"), args::req<uint32_t>("width"),
                      args::req<uint32_t>("height"), args::req<bool>("isMaximized"));
  if (!read) return reply_error(call, read.error());
  auto& [label, type, project_ids, active, x, y, width, height, maximized] = *read;
  config::sessions::WindowSession session;
  // The bindings refer into read, so these moves empty its strings and list; nothing may use them
  // from read afterwards.
  session.window_label = std::move(label);
  session.window_type = std::move(type);
  session.project_ids = std::move(project_ids);
  session.active_project_id = std::move(active);
  session.x = x;
  session.y = y;
  session.width = width;
  session.height = height;
  session.is_maximized = maximized;
  reply(call, config::sessions::save_session(session));
}

void delete_window_session(App&, Invocation& call) {
  with_argument<std::string>(call, "windowLabel", config::sessions::delete_session);
}

}  // namespace

dispatcher::CommandList store_commands() {
  using dispatcher::Mode;
  dispatcher::CommandList list;
  // The element type is spelled out because nested braces alone give the loop nothing to deduce
  // from, and it turns each handler name into a plain function pointer.
  for (auto [name, run] : std::initializer_list<std::pair<const char*, void (*)(App&, Invocation&)>>{
           {"list_projects", list_projects},
           {"save_project", save_project},
           {"delete_project", delete_project},
           {"save_projects_order", save_projects_order},
           {"list_groups", list_groups},
           {"save_group", save_group},
           {"delete_group", delete_group},
           {"save_groups_order", save_groups_order},
           {"notes_get_config", notes_get_config},
           {"notes_save_config", notes_save_config},
           {"notes_save_image", notes_save_image},
           {"notes_copy_image", notes_copy_image},
           {"get_settings", get_settings},
           {"save_settings", save_settings},
           {"get_workspaces", get_workspaces},
           {"save_workspaces", save_workspaces},
           {"get_custom_themes", get_custom_themes},
           {"save_custom_themes", save_custom_themes},
           {"save_window_session", save_window_session},
           {"delete_window_session", delete_window_session},
       }) {
    // Mode and queue are set once for the whole table, so a handler added above cannot end up
    // outside the shared order.
    list.push_back({name, Mode::Serial, run, kStoreQueue});
  }
  return list;
}

}  // namespace quillpane::commands
