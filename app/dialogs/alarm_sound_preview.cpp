// The sound row of the page: the worker that shows the file dialog, and the looping preview of the chosen
// file. The worker never touches a window of the dialog: it posts the path, and the dialog's thread shows it.
#include <winsock2.h>

#include "app/dialogs/alarm_config_dlg.h"

#include "app/foundation/file_helper.h"
#include "mfc/pickers.h"

#include <memory>

int AlarmConfigDlg::SoundFileThreadProc(void*) {
    HANDLE events[2] = {stopEvent_.get(), openEvent_.get()};
    for (;;) {
        const DWORD r = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (r != WAIT_OBJECT_0 + 1) return 0;
        const CString folder = FileHelper::GetModuleFolder();
        CFileDialog dialog(TRUE, L"*.wav", L"*.wav",
                           OFN_LONGNAMES | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           L"wave Files (*.wav)|*.wav||", this);
        dialog.m_ofn.nFilterIndex = 1;
        dialog.m_ofn.lpstrInitialDir = folder.GetString();
        if (dialog.DoModal() != IDOK) continue;
        auto path = std::make_unique<CString>(dialog.GetPathName());
        if (PostMessage(WM_ALARM_SOUND_FILE, 0, reinterpret_cast<LPARAM>(path.get()))) path.release();
    }
}

void AlarmConfigDlg::OnSoundFileChosen(CString* chosen) {
    std::unique_ptr<CString> path(chosen);
    if (!path || !soundPathLabel) return;
    soundPathLabel->labelText = *path;
    soundPathLabel->SetRect(soundPathLabel->rect);
    Invalidate(FALSE);
}

bool AlarmConfigDlg::PlayAlarmSound() {
    if (!soundPathLabel || soundPathLabel->labelText.IsEmpty()) return false;
    // Every play starts a new preview from the file's beginning.
    if (preview_) preview_->Stop();
    preview_ = services_.sound ? services_.sound() : nullptr;
    if (preview_) preview_->Start(soundPathLabel->labelText, m_hWnd, WM_ALARM_PREVIEW_EVENT);
    // A file that does not play leaves play offered again, so the buttons never claim a sound that is silent.
    const bool playing = PreviewPlaying();
    SetEnabled(playButton, !playing);
    SetEnabled(stopButton, playing);
    Invalidate(FALSE);
    return true;
}

void AlarmConfigDlg::StopAlarmSound() {
    if (!PreviewPlaying()) return;
    preview_->Stop();
    SetEnabled(playButton, true);
    SetEnabled(stopButton, false);
    Invalidate(FALSE);
}

LRESULT AlarmConfigDlg::OnPreviewGraphEvent() {
    // A notification that arrives after its preview went has nothing to act on.
    if (preview_) preview_->OnNotify();
    return 0;
}
