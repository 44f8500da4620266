#pragma once
// The one tooltip window: a title and a body beside the control that asked,
// shown without ever taking the activation or the focus.
#include "app/d2dui/d2dui_button.h"
#include "app/d2dui/d2dui_dialog.h"

#include <functional>
#include <vector>

class D2DUITooltipDlg : public D2DUIDialog {
public:
    explicit D2DUITooltipDlg(CWnd* owner);
    ~D2DUITooltipDlg() override;

    BOOL OnInitDialog() override;
    void PlaceAndShow(POINT anchor, int placement, const CString& title, const CString& body);

    // The content size for a title and body; by default measured in the body font.
    std::function<SIZE(const CString& title, const CString& body)> measure;
    // Work areas to keep inside; empty means the display's.
    std::vector<RECT> workAreasOverride;
    D2DUILabel* titleLabel = nullptr;
    D2DUILabel* bodyLabel = nullptr;

protected:
    int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message) override { return MA_NOACTIVATE; }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;

private:
    SIZE Measure(const CString& title, const CString& body) const;
    std::vector<RECT> WorkAreas() const;
};
