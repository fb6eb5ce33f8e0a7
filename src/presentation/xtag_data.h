#pragma once
// TQXXTEGData, the "V3" data record: reads the X-tags, publishes them in
// the manager's PackageIni (section "XTags": key = tag number, and tag
// number + "_ID" for its id) and tells its consumers, which take the
// values they show from there. It also rebuilds the "V3" entry for the
// uninstaller from PackageIni, so a value or id rewritten after loading
// (the model choice rewrites "10_ID") reaches it.
//
// The consumers, TQXXTagAction and its two kinds: the author block
// (TQXCustomHeaderData: name, e-mail, web site from tags 3, 2, 1) and the
// uploader line (TQXUpploaderDescriptionData: tag 4). They carry the
// identifier "0", so they never register with the manager; they reach it
// through their reader.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "engine/action.h"
#include "presentation/xtag_record.h"
#include "presentation/xtag_view.h"

namespace brindle {

class TQXXTagAction;

class TQXXTEGData : public TQXAction {
public:
    static constexpr std::u16string_view kSection = u"XTags";

    explicit TQXXTEGData(FileSystem& files);
    // Unlinks the consumers still registered.
    ~TQXXTEGData() override;

    // Appends a consumer (not owned); LoadXtags is called on every one, in
    // this order, after each read. Adding one twice keeps one entry.
    void AddXtagControl(TQXAction& consumer);
    void RemoveXtagControl(TQXAction& consumer);
    const std::vector<TQXAction*>& XtagControls() const { return consumers_; }

    uint32_t Count() const { return count_; }

    // Reads the entry from the manager's package. A count the payload
    // cannot hold, a value length past its end, or an entry too large to
    // keep, is refused before anything is allocated for it.
    Status ReadData() override;
    // The uninstaller's entry: each tag as read, with its value and id
    // taken from PackageIni (an id that does not parse keeps the stored
    // one). Replaces the kept entry with the rebuilt one.
    Status GetData(std::vector<uint8_t>& buffer) override;
    uint64_t GetDataSize() override;

private:
    std::vector<TQXAction*> consumers_;
    uint32_t count_ = 0;
};

// The id under "<tag>_ID": a decimal number, possibly with a fraction,
// truncated toward zero; negative values are stored as 32-bit two's
// complement. Nothing, or anything else, or a value outside the 32-bit
// range, gives no number.
std::optional<uint32_t> parse_xtag_id(std::u16string_view text);

// Cuts `text` to fit `width` pixels with `margin` pixels in front: while
// it does not fit and is longer than 4 characters, drop the last character
// and make the last three ".". `measure` gives a text's width.
std::u16string cut_to_width(std::u16string_view text, int margin, int width,
                            const std::function<int(std::u16string_view)>& measure);

class TQXXTagAction : public TQXAction {
public:
    static constexpr int kMinLabelOffset = 4;
    static constexpr int kMaxLabelOffset = 30;

    explicit TQXXTagAction(FileSystem& files);
    // Leaves its reader.
    ~TQXXTagAction() override;

    TQXXTEGData* XTAGData() const { return xtagData_; }
    // Registers this consumer with `reader` (null: with none).
    void SetXTAGData(TQXXTEGData* reader);

    // The view the consumer shows its rows in (null: none). Assigning hides
    // the rows until there is data.
    void SetView(XTagView* view);
    XTagView* View() const { return view_; }

    bool LabelsCenter = false;
    int LeftFirstLabel() const { return leftFirstLabel_; }
    void SetLeftFirstLabel(int value);

    // The window calls it after a language change; nothing happens unless
    // Visible.
    void RefreshDataControls();
    virtual void SetDataToControls() = 0;
    virtual void SetPosLabels() = 0;
    // Cuts the row's value to fit `width` with `margin`; a cut value gets
    // the whole text as its hint.
    void SetSizeLabels(XTagRow row, int margin, int width);

protected:
    // The reader's manager becomes this consumer's (for its phrases and
    // PackageIni); null when there is none.
    TQXActionManager* LinkedManager();
    std::u16string ReadXtag(uint32_t tag);
    virtual std::vector<XTagRow> Rows() const = 0;
    const std::u16string& RowValue(XTagRow row) const;
    void SetRowValue(XTagRow row, std::u16string value);
    int CaptionLeft(XTagRow row, const ViewRect& frame, int captionWidth) const;

private:
    friend class TQXXTEGData;
    TQXXTEGData* xtagData_ = nullptr;
    XTagView* view_ = nullptr;
    int leftFirstLabel_ = 4;
    std::u16string values_[4];
    std::u16string displayed_[4];  // as shown, after cutting
};

// The author block: rows name (tag 3), e-mail (tag 2), web site (tag 1);
// writes them to "AUTOR_DESCRIPTION" as AUTOR_NAME, AUTOR_MAIL, AUTOR_WEB.
class TQXCustomHeaderData : public TQXXTagAction {
public:
    static constexpr std::u16string_view kSection = u"AUTOR_DESCRIPTION";

    explicit TQXCustomHeaderData(FileSystem& files);

    int TopFirstLabel() const { return topFirstLabel_; }
    void SetTopFirstLabel(int value);

    const std::u16string& AutorName() const { return RowValue(XTagRow::AutorName); }
    const std::u16string& EMail() const { return RowValue(XTagRow::EMail); }
    const std::u16string& Web() const { return RowValue(XTagRow::Web); }

    void LoadXtags() override;
    void SetDataToControls() override;
    // Rows one under the other from the frame's top; the frame then
    // encloses them (with TopFirstLabel below the last as above the first).
    void SetPosLabels() override;

protected:
    std::vector<XTagRow> Rows() const override;

private:
    int topFirstLabel_ = 4;
};

// The uploader line: tag 4, written to "UPLOADER_DESCRIPTION" as
// UPLOADER_NAME.
class TQXUpploaderDescriptionData : public TQXXTagAction {
public:
    static constexpr std::u16string_view kSection = u"UPLOADER_DESCRIPTION";

    explicit TQXUpploaderDescriptionData(FileSystem& files);

    const std::string& UploaderName() const { return uploaderName_; }  // UTF-8

    void LoadXtags() override;
    void SetDataToControls() override;
    // Keeps the row's top; places it left on the frame or centred.
    void SetPosLabels() override;

protected:
    std::vector<XTagRow> Rows() const override;

private:
    std::string uploaderName_;
};

}  // namespace brindle
