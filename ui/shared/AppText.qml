import QtQuick

// Text in the interface font, read by screen readers by what it says (without the spacing
// a label may carry). Plain text: what it shows is often stored or received data, and markup
// in it must never be rendered or fetched. A fixed string that needs styling opts in with
// its own textFormat and escapes any data it embeds.
Text {
    property int textSize: Theme.textBase

    textFormat: Text.PlainText
    color: Theme.textPrimary
    font.family: Theme.fontFamily
    font.pixelSize: textSize
    font.weight: Font.Medium
    font.letterSpacing: -0.01 * textSize
    Accessible.role: Accessible.StaticText
    Accessible.name: text.trim()
}
