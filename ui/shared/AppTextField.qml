import QtQuick
import QtQuick.Controls.Basic

// A text input: tertiary surface, hairline outline that turns accent on focus.
TextField {
    id: field
    color: Theme.textPrimary
    placeholderTextColor: Theme.textMuted
    selectionColor: Theme.selection
    selectedTextColor: Theme.textPrimary
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textBase
    font.weight: Font.Medium
    leftPadding: 14
    rightPadding: 14
    topPadding: 10
    bottomPadding: 10

    background: Rectangle {
        color: Theme.bgTertiary
        radius: Theme.radiusSm
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.border
        Behavior on border.color {
            ColorAnimation {
                duration: Theme.transitionMs
            }
        }
    }

    Accessible.role: Accessible.EditableText
    Accessible.name: placeholderText
}
