import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Ui

// The backup card: export the learning record to a JSON file, merge one back in. The
// outcome replaces the subtitle for a few seconds.
Rectangle {
    id: box
    readonly property alias backup: service

    implicitHeight: row.implicitHeight + 2 * Theme.spaceLg
    color: Theme.bgTertiary
    radius: Theme.radiusLg
    border.width: 1
    border.color: Theme.border

    BackupService {
        id: service
    }

    FileDialog {
        id: saveDialog
        title: "Export backup"
        fileMode: FileDialog.SaveFile
        nameFilters: ["JSON files (*.json)"]
        defaultSuffix: "json"
        onAccepted: service.exportTo(selectedFile)
    }

    FileDialog {
        id: openDialog
        title: "Import backup"
        fileMode: FileDialog.OpenFile
        nameFilters: ["JSON files (*.json)"]
        onAccepted: service.importFrom(selectedFile)
    }

    component SmallButton: AppButton {
        id: button
        property string iconName
        leftPadding: 12
        rightPadding: 12
        topPadding: 7
        bottomPadding: 7
        readonly property color tint: hovered ? Theme.textPrimary : Theme.textSecondary
        contentItem: Row {
            spacing: 5
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 13
                color: button.tint
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textSize: Theme.textXs
                font.weight: Font.DemiBold
                color: button.tint
                Accessible.ignored: true
            }
        }
        background: Rectangle {
            radius: 8
            color: button.hovered ? Theme.bgHover : Theme.wash
            border.width: 1
            border.color: Theme.border
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spaceLg
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            radius: 8
            color: Theme.tint(Theme.accent, 0.1)
            Icon {
                anchors.centerIn: parent
                name: "hard-drive"
                size: 15
                color: Theme.accent
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                text: "Progress Backup"
                textSize: Theme.textSm
                font.weight: Font.DemiBold
            }
            AppText {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: service.messageText !== "" ? service.messageText : "Export or import your learning data"
                textSize: 11
                color: service.messageKind === "success" ? Theme.accentSuccess
                     : service.messageKind === "error" ? Theme.accentDanger
                     : Theme.textMuted
            }
        }

        Row {
            spacing: 6
            SmallButton {
                text: "Export"
                iconName: "download"
                onClicked: {
                    const target = service.exportTarget()
                    saveDialog.currentFolder = target.toString().replace(/\/[^\/]*$/, "")
                    saveDialog.selectedFile = target
                    saveDialog.open()
                }
            }
            SmallButton {
                text: "Import"
                iconName: "upload"
                onClicked: openDialog.open()
            }
        }
    }
}
