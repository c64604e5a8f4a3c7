#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace doziv {

// The accessibility bus names roles in words ("push button", "password text"); recorded contexts and
// the zoom rules use the role vocabulary the timeline stores ("AXButton", "AXTextField"). One table maps
// the first onto the second.
namespace AccessibilityRoleTable {

// The stored role for a bus role name; multi-line text is a text area, single-line a text field.
// Roles without an entry keep their words behind "AX" in camel case ("tree item" → "AXTreeItem").
std::string storedRole(std::string_view busRoleName, bool multiLine);
// A password field: what is typed there is secure.
bool isSecureRole(std::string_view busRoleName);

}  // namespace AccessibilityRoleTable

}  // namespace doziv
