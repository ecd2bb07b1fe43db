/*
 * Finds the tag of a template's root object by reading its document, following nested templates
 * through the content library until one sets a tag.
 */
#include "platform/core/TemplateInfo.h"

#include "platform/core/ContentLibrary.h"
#include "platform/core/Engine.h"

namespace sortie {

namespace {

// Instances nest at most this deep before the answer is the default.
constexpr int kMaxNesting = 16;

std::string RootTagOf(const TemplateData& data, int depth) {
    const Json& doc = data.document;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty())
        return "Untagged";
    const Json& root = doc["objects"][0];
    if (!root.is_object()) return "Untagged";
    if (root.contains("tag") && root["tag"].is_string()) return root["tag"].get<std::string>();
    // Depth starts at 0 and the last step is taken at 15, so templates that refer to each other in
    // a circle also end, with "Untagged". A nested template that fails to load gives the same
    // answer.
    if (depth < kMaxNesting && root.contains("template") && root["template"].is_string()) {
        std::string error;
        TemplateRef inner = Engine::Current().content().LoadTemplate(root["template"].get<std::string>(), error);
        if (inner) return RootTagOf(*inner.get(), depth + 1);
    }
    return "Untagged";
}

}  // namespace

std::string TemplateRootTag(const TemplateRef& tmpl) {
    if (!tmpl) return {};
    return RootTagOf(*tmpl.get(), 0);
}

}  // namespace sortie
