#include "Input/AccessibilityRoleTable.h"

#include <cctype>
#include <unordered_map>

namespace doziv::AccessibilityRoleTable {

std::string storedRole(std::string_view busRoleName, bool multiLine) {
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"entry", "AXTextField"},
        {"password text", "AXSecureTextField"},
        {"push button", "AXButton"},
        {"toggle button", "AXButton"},
        {"push button menu", "AXMenuButton"},
        {"check box", "AXCheckBox"},
        {"radio button", "AXRadioButton"},
        {"combo box", "AXComboBox"},
        {"menu", "AXMenu"},
        {"menu bar", "AXMenuBar"},
        {"menu item", "AXMenuItem"},
        {"check menu item", "AXMenuItem"},
        {"radio menu item", "AXMenuItem"},
        {"link", "AXLink"},
        {"document web", "AXWebArea"},
        {"label", "AXStaticText"},
        {"static", "AXStaticText"},
        {"list", "AXList"},
        {"list item", "AXCell"},
        {"table", "AXTable"},
        {"table cell", "AXCell"},
        {"slider", "AXSlider"},
        {"spin button", "AXIncrementor"},
        {"page tab", "AXTab"},
        {"frame", "AXWindow"},
        {"dialog", "AXSheet"},
    };
    if (busRoleName == "text" || busRoleName == "paragraph")
        return multiLine ? "AXTextArea" : (busRoleName == "text" ? "AXTextField" : "AXStaticText");
    if (const auto it = table.find(busRoleName); it != table.end()) return std::string(it->second);
    std::string role = "AX";
    bool upper = true;
    for (char c : busRoleName) {
        if (c == ' ' || c == '-' || c == '_') {
            upper = true;
            continue;
        }
        role += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return role == "AX" ? "AXUnknown" : role;
}

bool isSecureRole(std::string_view busRoleName) {
    return busRoleName == "password text";
}

}  // namespace doziv::AccessibilityRoleTable
