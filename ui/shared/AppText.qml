import QtQuick

// Text in the interface font, read by screen readers by what it says.
Text {
    property int textSize: Theme.textBase

    color: Theme.textPrimary
    font.family: Theme.fontFamily
    font.pixelSize: textSize
    font.weight: Font.Medium
    font.letterSpacing: -0.01 * textSize
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
