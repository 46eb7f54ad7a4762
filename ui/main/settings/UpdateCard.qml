import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Ui

// The update card: the running version, or a newer one with a button that downloads,
// verifies and installs it, then restarts Mirvo. Checks once each time it is made.
SettingsCard {
    id: card
    readonly property alias updates: updates

    UpdateState {
        id: updates
        Component.onCompleted: check()
    }

    RowLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 28
            height: 28
            radius: 8
            color: updates.available ? Theme.tint(Theme.accentSuccess, 0.12) : Theme.tint(Theme.accent, 0.12)
            Icon {
                anchors.centerIn: parent
                name: updates.available ? "download" : "info"
                size: 14
                color: updates.available ? Theme.accentSuccess : Theme.accent
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                width: parent.width
                elide: Text.ElideRight
                text: updates.available ? "Update " + updates.version : "Mirvo"
                textSize: Theme.textSm
                font.weight: Font.DemiBold
            }
            AppText {
                width: parent.width
                elide: Text.ElideRight
                text: updates.downloading ? "Downloading... " + updates.progress + "%"
                    : updates.available ? "New version available" : "Learn English Words"
                textSize: 11
                color: Theme.textMuted
            }
            AppText {
                objectName: "update-error"
                width: parent.width
                visible: updates.error !== ""
                text: updates.error
                textSize: 11
                color: Theme.accentDanger
                wrapMode: Text.WrapAnywhere
            }
        }

        AppButton {
            id: updateButton
            objectName: "update-button"
            visible: updates.available
            enabled: !updates.downloading
            opacity: updates.downloading ? 0.6 : 1
            topPadding: 6
            bottomPadding: 6
            leftPadding: 12
            rightPadding: 12
            text: updates.downloading ? updates.progress + "%" : "Update"
            font.pixelSize: 11
            font.weight: Font.Bold
            contentItem: AppText {
                text: updateButton.text
                textSize: 11
                font.weight: Font.Bold
                color: Theme.textInverse
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                Accessible.ignored: true
            }
            background: Rectangle {
                radius: 8
                color: Theme.accentSuccess
            }
            onClicked: updates.install()
        }

        Rectangle {
            visible: !updates.available
            implicitWidth: badge.implicitWidth + 12
            implicitHeight: badge.implicitHeight + 4
            radius: 6
            color: Theme.washMid
            AppText {
                id: badge
                anchors.centerIn: parent
                text: "v" + updates.currentVersion
                textSize: 11
                font.family: Theme.fontMono
                color: Theme.textMuted
            }
        }
    }
}
