import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Ui

// The account card: the signed-in e-mail with a log-out button, or "Not signed in" with
// a button that opens the sign-in dialog.
Rectangle {
    id: box
    property SettingsStore settings
    readonly property alias session: accountSession
    readonly property alias dialog: signIn

    implicitHeight: row.implicitHeight + 2 * Theme.spaceLg
    color: Theme.bgTertiary
    radius: Theme.radiusLg
    border.width: 1
    border.color: Theme.border

    AccountSession {
        id: accountSession
        settings: box.settings
    }

    SignInDialog {
        id: signIn
        session: accountSession
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spaceLg
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44
            radius: 22
            color: accountSession.signedIn ? Theme.tint(Theme.accent, 0.1) : Theme.bgActive
            border.width: accountSession.signedIn ? 1.5 : 1
            border.color: accountSession.signedIn ? Theme.accent : Theme.borderLight

            AppText {
                anchors.centerIn: parent
                visible: accountSession.signedIn
                text: accountSession.initial
                textSize: 18
                font.weight: Font.Bold
                color: Theme.accent
            }
            Icon {
                anchors.centerIn: parent
                visible: !accountSession.signedIn
                name: "user"
                size: 20
                color: Theme.textSecondary
            }
        }

        AppText {
            Layout.fillWidth: true
            text: accountSession.signedIn ? accountSession.email : "Not signed in"
            textSize: 14
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        AppButton {
            id: logOut
            visible: accountSession.signedIn
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            text: "Log out"
            ToolTip.visible: hovered
            ToolTip.delay: 300
            ToolTip.text: "Log out"
            contentItem: Item {
                Icon {
                    anchors.centerIn: parent
                    name: "log-out"
                    size: 18
                    color: logOut.hovered ? Theme.accentDanger : Theme.textSecondary
                }
            }
            background: Rectangle {
                radius: Theme.radiusSm
                color: logOut.hovered ? Theme.tint(Theme.accentDanger, 0.1) : "transparent"
                border.width: 1
                border.color: logOut.hovered ? Theme.tint(Theme.accentDanger, 0.3) : Theme.border
            }
            onClicked: accountSession.logout()
        }

        AppButton {
            id: signInButton
            visible: !accountSession.signedIn
            text: "Sign In"
            leftPadding: Theme.spaceMd
            rightPadding: Theme.spaceMd
            topPadding: 9
            bottomPadding: 9
            contentItem: Row {
                spacing: 6
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "user"
                    size: 15
                    color: Theme.textInverse
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: signInButton.text
                    textSize: Theme.textSm
                    font.weight: Font.DemiBold
                    color: Theme.textInverse
                    Accessible.ignored: true
                }
            }
            background: Rectangle {
                radius: Theme.radiusSm
                color: signInButton.hovered ? Theme.accentHover : Theme.accent
            }
            onClicked: signIn.open()
        }
    }
}
