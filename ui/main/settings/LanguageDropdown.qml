import QtQuick
import QtQuick.Controls
import Mirvo.Shared

// The learner language: a full-width button that opens the list under it, above a layer
// that covers the whole window (a press there closes the list).
AppButton {
    id: dropdown
    property var languages: []
    property string current
    property string currentName
    property bool saving: false
    signal chosen(string code)

    text: currentName
    topPadding: 10
    bottomPadding: 10
    leftPadding: 14
    rightPadding: 14

    contentItem: Row {
        spacing: 10
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "globe"
            size: 16
            color: Theme.textSecondary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: dropdown.availableWidth - 52
            text: dropdown.currentName
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-down"
            size: 16
            color: Theme.textSecondary
            rotation: list.opened ? 180 : 0
            Behavior on rotation { NumberAnimation { duration: Theme.transitionMs } }
        }
    }
    background: Rectangle {
        color: Theme.bgSecondary
        radius: Theme.radiusSm
        border.color: list.opened ? Theme.accent : Theme.border

        // While a language is written: a dark layer with the spinner.
        Rectangle {
            anchors.fill: parent
            visible: dropdown.saving
            radius: Theme.radiusSm
            color: Theme.scrimLight
            Spinner { anchors.centerIn: parent }
        }
    }
    onClicked: list.open()

    Popup {
        id: list
        y: dropdown.height + 6
        width: dropdown.width
        height: Math.min(column.implicitHeight + 12, 320)
        padding: 6
        modal: true
        dim: false // the layer covers the window but stays clear
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        background: Rectangle {
            color: Theme.bgSecondary
            radius: Theme.radiusSm
            border.color: Theme.borderLight
        }
        contentItem: Flickable {
            clip: true
            contentHeight: column.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: column
                width: parent.width
                Repeater {
                    model: dropdown.languages
                    delegate: AppButton {
                        id: entry
                        required property var modelData
                        readonly property bool selected: modelData.code === dropdown.current
                        width: column.width
                        text: modelData.name
                        padding: Theme.spaceSm
                        leftPadding: 12
                        rightPadding: 12
                        contentItem: Item {
                            implicitHeight: name.implicitHeight
                            AppText {
                                id: name
                                text: entry.text
                                textSize: Theme.textSm
                                font.weight: entry.selected ? Font.Bold : Font.Medium
                                Accessible.ignored: true
                            }
                            Icon {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                visible: entry.selected
                                name: "check"
                                size: 14
                                color: Theme.accent
                            }
                        }
                        background: Rectangle {
                            radius: 6
                            color: entry.selected ? Theme.tint(Theme.accent, 0.1)
                                 : entry.hovered ? Theme.bgHover : "transparent"
                        }
                        onClicked: dropdown.choose(modelData.code)
                    }
                }
            }
        }
    }

    function choose(code) {
        list.close()
        chosen(code)
    }
}
