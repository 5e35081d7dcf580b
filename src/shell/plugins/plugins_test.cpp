/*
 * Sends page calls through an in-memory shell and compares the answers, and the state the shell
 * records, with what a page would get. The fixture opens three windows, and call() invokes a
 * command as one of them and returns its finished answer. Dialog calls stay open until the test
 * plays the user, so that test keeps the futures itself and reads them only after answering. The
 * permission table, the glob matcher and the link checks are also tested directly, without a
 * shell.
 */
#include "shell/plugins/plugins.hpp"

#include <gtest/gtest.h>

#include "shell/memory/memory_shell.hpp"
#include "shell/plugins/permissions.hpp"

namespace quillpane::shell::plugins {
namespace {

using nlohmann::json;

// The ghost window really exists but its label fits no permission pattern, so a refusal there
// comes from the permission check and not from a missing window.
class PluginsTest : public ::testing::Test {
 protected:
  PluginsTest() : shell("/tmp/quillpane-plugins-test") {
    for (const char* label : {"main", "project-abcdefgh-1700000000000", "ghost-1700000000001"}) {
      WindowOptions o;
      o.label = label;
      o.title = label;
      EXPECT_TRUE(shell.create_window(o));
    }
  }
  // `args` defaults to an empty object, as for a command called without arguments. The answer must
  // arrive within two seconds; the failure message names the command.
  CallAnswer call(const std::string& window, const std::string& command, json args = json::object()) {
    auto f = shell.invoke(window, command, std::move(args));
    EXPECT_TRUE(shell.wait(f, std::chrono::seconds(2))) << command;
    return f.get();
  }
  MemoryShell shell;
};

TEST(Permissions, GrantedTableAndLabelPatterns) {
  // Pins the size of the table, so granting or withdrawing a command has to be repeated here on
  // purpose.
  EXPECT_EQ(granted_commands().size(), 105u);
  struct Case {
    const char* label;
    const char* command;
    bool allowed;
  };
  // Both the label and the command must pass. The ghost rows use commands that other labels may
  // call, so the label alone refuses them; "main" is refused set_size because of the command.
  // "mainx" fails because "main" is matched whole, while "project-" passes because a star also
  // matches nothing.
  const Case cases[] = {
      {"main", "plugin:window|set_title", true},
      {"project-abcdefgh-1700000000000", "plugin:window|hide", true},
      {"group-1700000000000", "plugin:event|emit", true},
      {"notes-1700000000000", "plugin:dialog|ask", true},
      {"ghost-1700000000000", "plugin:window|hide", false},
      {"ghost-1700000000000", "plugin:event|emit", false},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:window|destroy", false},
      {"main", "plugin:shell|execute", false},
      {"main", "plugin:fs|read_text_file", false},
      {"mainx", "plugin:window|hide", false},
      {"project-", "plugin:window|hide", true},
  };
  for (const auto& c : cases) EXPECT_EQ(allowed(c.label, c.command), c.allowed) << c.label << " " << c.command;
}

TEST(Permissions, GlobMatch) {
  EXPECT_TRUE(glob_match("project-*", "project-ab-1"));
  EXPECT_TRUE(glob_match("*", ""));
  // The stars take "xx" and "yy". Without the final "c", as in the next line, the end of the
  // pattern stays unmatched.
  EXPECT_TRUE(glob_match("a*b*c", "axxbyyc"));
  EXPECT_FALSE(glob_match("a*b*c", "axxbyy"));
  EXPECT_FALSE(glob_match("main", "main2"));
}

TEST_F(PluginsTest, RefusedAndUnservedCommandsAnswerTheirTexts) {
  auto refused = call("ghost-1700000000001", "plugin:window|hide");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "Command plugin:window|hide not allowed by ACL");
  // Windows start visible, so this shows that the refusal came before the operation took effect.
  EXPECT_TRUE(shell.window("ghost-1700000000001")->visible);

  auto set_size = call("main", "plugin:window|set_size", {{"width", 10}});
  EXPECT_EQ(set_size.value, "Command plugin:window|set_size not allowed by ACL");

  // Granted names without a handler (the updater's come with the updater).
  for (const std::string name : {"plugin:tray|new", "plugin:updater|check", "plugin:updater|download_and_install"}) {
    // These calls get past the permission check, so the text is the not-found one rather than the
    // ACL one.
    auto unserved = call("main", name);
    EXPECT_FALSE(unserved.ok) << name;
    EXPECT_EQ(unserved.value, "Command " + name + " not found");
  }
}

TEST_F(PluginsTest, WindowOperationsActOnTheCallerOrTheNamedWindow) {
  const std::string project = "project-abcdefgh-1700000000000";
  EXPECT_TRUE(call(project, "plugin:window|set_title", {{"value", "Site - QuillPane"}}).ok);
  EXPECT_EQ(shell.window(project)->title, "Site - QuillPane");

  // The "label" argument wins over the caller: main hides the project window, not itself. Without
  // it, as in set_title above, the caller is the target.
  EXPECT_TRUE(call("main", "plugin:window|hide", {{"label", project}}).ok);
  EXPECT_FALSE(shell.window(project)->visible);
  // Positions are signed, since a window may lie partly left of or above the screen's origin.
  EXPECT_TRUE(call(project, "plugin:window|set_position", {{"value", {{"x", -20}, {"y", 40}}}}).ok);
  EXPECT_EQ(call(project, "plugin:window|outer_position").json(), (json{{"x", -20}, {"y", 40}}));
  EXPECT_EQ(call("main", "plugin:window|is_visible", {{"label", project}}).json(), false);

  auto labels = call("main", "plugin:window|get_all_windows").json();
  // The list holds every window in the order of creation, including the ghost one that may call
  // nothing itself.
  EXPECT_EQ(labels, (json{"main", project, "ghost-1700000000001"}));

  auto missing = call("main", "plugin:window|show", {{"label", "project-gone"}});
  EXPECT_FALSE(missing.ok);
  // A text where a number belongs is refused with the argument and the command named; only the
  // start of the message is compared, leaving the detail after it free.
  auto bad = call("main", "plugin:window|set_position", {{"value", {{"x", "left"}, {"y", 0}}}});
  EXPECT_TRUE(bad.value.starts_with("invalid args `x` for command `plugin:window|set_position`")) << bad.value;
}

TEST_F(PluginsTest, EventsGoToAllOrOneWindow) {
  EXPECT_TRUE(call("main", "plugin:event|emit", {{"event", "projects-changed"}, {"payload", {{"source", "main"}}}}).ok);
  // No window "notes-1" exists, yet the call succeeds and the in-memory shell still records the
  // event with its target.
  EXPECT_TRUE(call("main", "plugin:event|emit_to", {{"target", "notes-1"}, {"event", "x"}, {"payload", 1}}).ok);
  auto events = shell.events();
  ASSERT_EQ(events.size(), 2u);
  // An event without a target went to all windows.
  EXPECT_FALSE(events[0].target);
  EXPECT_EQ(events[0].event, "projects-changed");
  EXPECT_EQ(events[0].payload, (json{{"source", "main"}}));
  EXPECT_EQ(events[1].target, "notes-1");
  // The event's name is required; a payload alone is an error.
  EXPECT_FALSE(call("main", "plugin:event|emit", {{"payload", 1}}).ok);
}

TEST_F(PluginsTest, DialogsAnswerWhenTheUserDoes) {
  auto ask = shell.invoke("main", "plugin:dialog|ask", {{"title", "Delete"}, {"message", "Sure?"}, {"kind", "warning"}});
  // The call only asks for the dialog; pending work has to run before the dialog can be inspected.
  shell.run_pending();
  ASSERT_EQ(shell.dialogs().size(), 1u);
  EXPECT_EQ(shell.dialogs()[0].message->kind, "warning");
  // An ask is a yes/no question, so it needs the second button that a plain notice lacks.
  EXPECT_TRUE(shell.dialogs()[0].message->with_cancel);
  EXPECT_TRUE(shell.answer_message_dialog(true));
  // `value` holds serialized JSON, so the boolean arrives as the text "true".
  EXPECT_EQ(ask.get().value, "true");

  auto open = shell.invoke("main", "plugin:dialog|open", {{"directory", true}, {"multiple", true}});
  EXPECT_TRUE(shell.answer_file_dialog({"/a", "/b"}));
  // With "multiple" the answer is an array. Braces around two plain strings build a JSON array;
  // they build an object only when each element is itself a pair starting with a string.
  EXPECT_EQ(open.get().json(), (json{"/a", "/b"}));

  auto cancelled = shell.invoke("main", "plugin:dialog|open", {{"directory", true}});
  EXPECT_TRUE(shell.answer_file_dialog({}));
  // No chosen path means cancelled, which the page sees as null and not as an empty array.
  EXPECT_EQ(cancelled.get().value, "null");
}

TEST_F(PluginsTest, OpenAcceptsOnlyLinks) {
  for (const char* ok : {"https://example.com/x", "http://localhost:3000", "mailto:someone@example.com", "tel:12345",
                         "http://[::1]:3000", "https://[::1]:8443/app?x=1"})
    EXPECT_TRUE(valid_open_target(ok)) << ok;
  // Among the refused are a scheme without a host, an IPv6 bracket left open, text after the
  // bracket that is no port, and a space that would carry a further option along.
  for (const char* bad : {"/home/user/project", "file:///etc/passwd", "https://", "javascript:alert(1)", "",
                          "http://[", "http://[::1", "http://[::1]x", "http://[::1]:3000 --help", "ftp://[::1]/"})
    EXPECT_FALSE(valid_open_target(bad)) << bad;
  auto refused = call("main", "plugin:shell|open", {{"path", "/home/user/project"}});
  EXPECT_FALSE(refused.ok);
}

TEST_F(PluginsTest, OpenRefusesMailLinksThatAttachFiles) {
  // The flag says whether the link attaches files. Field names are compared after decoding
  // ("%61ttach" is "attach") and without surrounding spaces, and a field without "=" counts too.
  // The word inside a value does not count, nor does an encoded "%3D" start a new field, and links
  // other than mailto are left alone.
  const std::pair<const char*, bool> cases[] = {
      {"mailto:a@example.com?attach=/home/user/.ssh/id_rsa", true},
      {"mailto:a@example.com?subject=hi&attachment=%2Fetc%2Fpasswd", true},
      {"mailto:a@example.com?ATTACH=x", true},
      {"MAILTO:a@example.com?Attachment=x", true},
      {"mailto:a@example.com?%61ttach=x", true},
      {"mailto:a@example.com?subject=x&%20attach%20=y", true},
      {"mailto:a@example.com?attach", true},
      {"mailto:a@example.com", false},
      {"mailto:a@example.com?subject=attach&body=attachment%3D1", false},
      {"mailto:a@example.com?attachments=x", true},
      {"https://example.com/?attach=x", false},
  };
  for (const auto& [target, attaches] : cases) EXPECT_EQ(asks_to_attach_files(target), attaches) << target;
  auto refused = call("main", "plugin:shell|open", {{"path", "mailto:a@example.com?attach=/etc/passwd"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "Refused to open 'mailto:a@example.com?attach=/etc/passwd': mail links may not attach files");
}

TEST_F(PluginsTest, AppIdentityAndExit) {
  // The fixture sets no version, so this one is supplied by the in-memory shell.
  EXPECT_EQ(call("main", "plugin:app|version").json(), "1.2.3");
  // "ghost-1" is not even an open window: the permission check looks at the label alone and
  // answers first.
  EXPECT_EQ(call("ghost-1", "plugin:app|name").value, "Command plugin:app|name not allowed by ACL");
  EXPECT_TRUE(call("main", "plugin:process|exit", {{"code", 3}}).ok);
  // The in-memory shell records the exit code instead of ending the test process.
  EXPECT_EQ(shell.exit_code(), 3);
}

}  // namespace
}  // namespace quillpane::shell::plugins
