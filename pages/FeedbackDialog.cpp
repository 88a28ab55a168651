/*
 * Collects a text and, in notice mode, a target user, and packs both into one message. Closing
 * with OK copies the controls into the members, from which the caller can build the message; the
 * two file commands work on the text control directly and leave the members as they were. Size
 * limits apply at each step: to the file read, to the target and text on OK, and again while
 * packing.
 */
#include "pages/FeedbackDialog.h"

#include <cstring>

#include "platform/core/File.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/MessageBox.h"

namespace {

constexpr UINT kTextEdit = 1002;
constexpr UINT kTargetEdit = 1257;
constexpr UINT kTargetLabel = 1258;
constexpr const char* kTextFilter = "Text file(*.txt)|*.txt||";
constexpr WORD kFeedbackType = 0x0C00;

#pragma pack(push, 1)
struct FeedbackMessageHead {
    WORD type;
    BYTE stamp[6];  // page id and requester, written by the send
    WORD targetLength;
    WORD textLength;
};
#pragma pack(pop)
static_assert(sizeof(FeedbackMessageHead) == 12);

}  // namespace

BEGIN_MESSAGE_MAP(CFeedbackDialog, CDialog)
    ON_BN_CLICKED(1001, &CFeedbackDialog::OnReadFile)
    ON_BN_CLICKED(1000, &CFeedbackDialog::OnSaveFile)
END_MESSAGE_MAP()

CFeedbackDialog::CFeedbackDialog(BYTE nMode, CWnd* pParent) : CDialog(1089, pParent), m_nMode(nMode) {}

BOOL CFeedbackDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_nMode == NOTICE_MODE) {
        SetWindowText("通知消息输入");
    } else {
        SetWindowText("用户意见输入");
        // Hiding the target controls does not take them out of DoDataExchange; in this mode it is
        // BuildFeedbackMessage that leaves the target out.
        if (CWnd* p = GetDlgItem(kTargetLabel)) p->ShowWindow(SW_HIDE);
        if (CWnd* p = GetDlgItem(kTargetEdit)) p->ShowWindow(SW_HIDE);
    }
    CenterWindow();
    return TRUE;
}

void CFeedbackDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kTextEdit, m_strText);
    DDX_Text(pDX, kTargetEdit, m_strTargetUser);
    // The check directly follows its own DDX_Text, since a failed check returns the focus to the
    // control exchanged last.
    DDV_MaxChars(pDX, m_strTargetUser, FEEDBACK_MAX_TARGET);
}

void CFeedbackDialog::OnOK() {
    // A failed exchange keeps the dialog open with the input intact.
    if (!UpdateData(TRUE)) return;
    if (m_strText.GetLength() > FEEDBACK_MAX_TEXT) {
        AfxMessageBox("内容太长, 不能超过65535字节!");
        return;
    }
    EndDialog(IDOK);
}

void CFeedbackDialog::OnReadFile() {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTextFilter, this);
    if (dlg.DoModal() != IDOK) return;
    CFile file;
    if (!file.Open(dlg.GetPathName(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
        AfxMessageBox(" 文件不能打开!");
        return;
    }
    const ULONGLONG length = file.GetLength();
    if (length > (ULONGLONG)FEEDBACK_MAX_FILE) {
        AfxMessageBox("文件太长!");
        return;
    }
    // The extra byte keeps a zero behind the text. The second resize cuts the buffer to what was
    // really read, so a short read leaves no tail.
    std::vector<char> bytes((size_t)length + 1, '\0');
    bytes.resize((size_t)file.Read(bytes.data(), (UINT)length) + 1);
    bytes.back() = '\0';
    SetDlgItemText(kTextEdit, bytes.data());
}

void CFeedbackDialog::OnSaveFile() {
    CString text;
    GetDlgItemText(kTextEdit, text);
    CFileDialog dlg(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kTextFilter, this);
    if (dlg.DoModal() != IDOK) return;
    CFile file;
    if (!file.Open(dlg.GetPathName(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        AfxMessageBox(" 文 件 不 能 打 开 !");
        return;
    }
    file.Write(text.c_str(), (UINT)text.GetLength());
}

std::vector<BYTE> BuildFeedbackMessage(const CString& text, const CString& target, BYTE nMode) {
    std::vector<BYTE> message;
    const int t = text.GetLength();
    const int u = nMode == NOTICE_MODE ? std::min(target.GetLength(), FEEDBACK_MAX_TARGET) : 0;
    if (t == 0 || t > FEEDBACK_MAX_TEXT) return message;
    FeedbackMessageHead head {};
    head.type = kFeedbackType;
    head.targetLength = (WORD)u;
    head.textLength = (WORD)t;
    // A text of 5 and a target of 3 bytes take 12 + 5 + 1 + 3 = 21 bytes, the target starting at
    // offset 18. The resize fills with zeros, which supplies the zero after the text; textLength
    // does not count it.
    message.resize(sizeof head + (size_t)t + 1 + (size_t)u);
    std::memcpy(message.data(), &head, sizeof head);
    std::memcpy(message.data() + sizeof head, text.c_str(), (size_t)t);
    std::memcpy(message.data() + sizeof head + (size_t)t + 1, target.c_str(), (size_t)u);
    return message;
}
