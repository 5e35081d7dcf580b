/*
 * Composes the page's content-security policy as one string. Each directive is a name followed by
 * its sources, and the directives are joined by semicolons. Only script-src varies with the input,
 * gaining one hash per script.
 */
#include "lib/context/csp.hpp"

#include <initializer_list>
#include <vector>

#include "lib/context/hosts.hpp"

namespace quillpane::csp {

namespace {

std::string scheme_source(std::string_view scheme) { return std::string(scheme) + ":"; }

std::string directive(std::string_view name, const std::vector<std::string>& sources) {
  std::string text(name);
  for (const std::string& source : sources) text += " " + source;
  return text;
}

}  // namespace

std::string build(std::span<const std::string_view> script_hashes) {
  std::vector<std::string> scripts = {"'self'"};
  for (std::string_view hash : script_hashes) {
    // The single quotes are part of the policy syntax, and the hash must already be Base64.
    // Without hashes, script-src is just 'self'.
    scripts.push_back("'sha256-" + std::string(hash) + "'");
  }

  // A listed directive replaces default-src for its kind of resource rather than adding to it, so
  // 'self' has to be repeated wherever it is wanted.
  const std::initializer_list<std::string> directives = {
      directive("default-src", {"'self'"}),
      directive("script-src", scripts),
      directive("style-src", {"'self'", "'unsafe-inline'"}),
      directive("img-src", {"'self'", "data:", scheme_source(hosts::kAssetScheme),
                            std::string(hosts::kAssetHttpOrigin),
                            std::string(hosts::kUpdateService),
                            std::string(hosts::kLoopbackService)}),
      directive("connect-src", {scheme_source(hosts::kIpcScheme),
                                scheme_source(hosts::kAppScheme),
                                std::string(hosts::kUpdateService),
                                std::string(hosts::kCodeHostApi),
                                std::string(hosts::kCodeHostRaw),
                                std::string(hosts::kLoopbackService)}),
      directive("font-src", {"'self'", "data:"}),
  };

  std::string text;
  for (const std::string& d : directives) {
    if (!text.empty()) text += "; ";
    text += d;
  }
  return text;
}

}  // namespace quillpane::csp
