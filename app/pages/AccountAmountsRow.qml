import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessary.UiKit
import Tessary.App

// The opening figures: editable for a new account, shown but locked for an existing one.
RowLayout {
    id: row

    required property AccountEditModel model

    spacing: 12

    EventAmountField {
        objectName: "balanceField"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        label: row.model.balanceLabel
        prefix: row.model.balancePrefix
        help: row.model.balanceTip
        text: row.model.balance
        message: row.model.balanceMessage
        readOnly: !row.model.isNew
        onEdited: (text) => row.model.balance = text
    }
    EventAmountField {
        objectName: "priceField"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        visible: row.model.isShares
        label: row.model.priceLabel
        help: row.model.priceTip
        text: row.model.price
        message: row.model.priceMessage
        readOnly: !row.model.isNew
        onEdited: (text) => row.model.price = text
    }
    EventAmountField {
        objectName: "rateField"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        visible: row.model.showRate
        label: "Rate % p.a."
        help: row.model.rateTip
        text: row.model.rate
        message: row.model.rateMessage
        readOnly: !row.model.isNew
        onEdited: (text) => row.model.rate = text
    }
}
