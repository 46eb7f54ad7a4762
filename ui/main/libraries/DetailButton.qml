import QtQuick
import Mirvo.Shared

// "ADD WORD" and "RESET PROGRESS": small upper-case buttons with an icon.
AppButton {
    id: control
    property string iconName
    property bool lit: false
    property bool dangerHover: false

    topPadding: 6
    bottomPadding: 6
    leftPadding: 14
    rightPadding: 14
    readonly property color tint: lit ? Theme.textOnAccent
                                : dangerHover && hovered ? Theme.textOnAccent
                                : dangerHover ? Theme.textMuted : Theme.textSecondary

    contentItem: Row {
        spacing: Theme.spaceXs
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: control.iconName
            size: 14
            color: control.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textSize: Theme.textXs
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            color: control.tint
            Accessible.ignored: true
        }
    }
    background: Rectangle {
        radius: Theme.radiusSm
        color: control.lit ? Theme.accent
             : control.dangerHover && control.hovered ? Theme.accentDanger : Theme.bgTertiary
        Behavior on color { ColorAnimation { duration: Theme.transitionMs } }
    }
}
