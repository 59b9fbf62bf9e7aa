#pragma once

#include "dma/GenDmaCode.h"

#include <QString>
#include <QWidget>

#include <functional>

class CodeView;
class ProjectModel;
namespace vornesk::project {
struct Project;
}
class DmaChannelSettings;
class DmaControllerBox;
class InstanceList;

// The "DMA1" page: the project's channels of DMA1 in a list beside the
// settings of the selected one, set up for a USART transfer. The channel, its
// request and the buffer size reset the channel settings to what suits the
// request; every change of a setting rewrites the code. Which channel is
// selected is the window's, not the project's: picking one changes nothing to
// undo or save.
class DmaPage : public QWidget {
    Q_OBJECT

public:
    DmaPage(ProjectModel& model, QWidget* parent = nullptr);
    ~DmaPage() override;

    // "1".."7" and the name of the request in use of the selected channel, as
    // the project holds them.
    QString dmaChannel() const;
    QString dmaRequest() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Project = vornesk::project::Project;

    void connectControls();
    // The selected channel; with none a new one's settings, shown greyed.
    const vornesk::dma::DmaSettings& shown() const;
    // The selected channel changed by `change`, when there is one.
    void changeShown(Project& project, const std::function<void(vornesk::dma::DmaSettings&)>& change) const;
    // The list's titles and selection, and which channels the channel list offers.
    void showList();
    void addChannel();
    void removeChannel();
    // A channel setting changed by its control: the project, then the code.
    void editChannel(const char* what, const std::function<void(vornesk::dma::DmaSettings&)>& change);
    // Shows the request choices of the project's channel, the channel
    // settings and the code (SetUpDmaPage).
    void setUpDmaPage();
    // Shows the project's channel without running a handler, then the code.
    void showProject();
    void fillDmaRequests();
    // The channel settings and their direction.
    void showChannelSettings(const vornesk::dma::DmaSettings& settings);
    // Which side is source and which destination, in the labels and the
    // drawing, and the one direction a USART request allows.
    void showDirection(const vornesk::dma::DmaSettings& settings);
    void genDmaCode();

    ProjectModel& m_model;
    InstanceList* m_channels = nullptr; // lstDmaChannels
    QWidget* m_controls = nullptr;      // greyed while the list is empty
    int m_selected = 0;                 // in the project's list; -1 while it is empty
    DmaControllerBox* m_controller = nullptr;
    DmaChannelSettings* m_settings = nullptr;
    CodeView* m_memo = nullptr;
    bool m_setUp = false; // the page has been filled from the project once
};
