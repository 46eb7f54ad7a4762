import QtQuick

// A button with an optional leading icon. Tones: "primary" (filled accent), "secondary"
// (a framed surface) and "ghost" (text only).
AppButton {
    id: control
    property string iconName
    property string tone: "secondary"
    property color tint: tone === "primary" ? Theme.textOnAccent : hovered ? Theme.textPrimary : Theme.textSecondary

    leftPadding: tone === "ghost" ? 0 : 20
    rightPadding: tone === "ghost" ? 0 : 20
    topPadding: tone === "ghost" ? 4 : 11
    bottomPadding: tone === "ghost" ? 4 : 11
    font.pixelSize: tone === "ghost" ? Theme.textSm : Theme.textBase
    font.weight: Font.Bold
    opacity: enabled ? 1 : 0.4

    contentItem: Row {
        spacing: 2
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.iconName !== ""
            name: control.iconName
            size: control.font.pixelSize + 2
            color: control.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textSize: control.font.pixelSize
            font.weight: control.font.weight
            color: control.tint
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        visible: control.tone !== "ghost"
        radius: Theme.radiusMd
        color: control.tone === "primary" ? (control.hovered ? Theme.accentHover : Theme.accent)
                                          : (control.hovered ? Theme.bgHover : Theme.bgTertiary)
        border.color: control.tone === "primary" ? "transparent" : Theme.border
        Behavior on color { ColorAnimation { duration: Theme.transitionMs } }
    }
}
