/*
 * Turns programmes, reservations and outcomes into the Japanese texts of the message boxes; it
 * returns strings and leaves showing them to the callers. Most texts go through Compose, which
 * joins a first sentence and a list of paragraphs and drops the empty ones, so an optional part
 * can be passed as an empty string. TitleOf, ReservationLine, DescribeProgramme and WeeklyRepeat
 * supply the parts that depend on a programme or reservation, with CMoji wording the dates and
 * weekdays. Nothing is kept between calls, so their order does not matter.
 */
#include "app/Messages.h"

#include "magictv/Records.h"
#include "magictv/Repeat.h"
#include "moji/Moji.h"

#include "afx/Exception.h"

namespace
{

// A long PATH would push the box off the screen: the first folders are
// named, the rest counted.
constexpr size_t kFoldersNamed = 12;

// Puts a fixed text in place of an empty title, so that a label or a pair of quotation marks is
// not left with nothing in it.
CString TitleOf(const PROGRAMINFO& programme)
{
    return programme.m_strTitle.IsEmpty() ? CString(L"（番組名なし）") : programme.m_strTitle;
}

// What the user sees first, then the paragraphs that follow it.
CString Compose(const wchar_t* pszFirst, std::initializer_list<CString> paragraphs)
{
    CString strText(pszFirst);
    for (const CString& strParagraph : paragraphs)
    {
        // An empty paragraph adds no separator either: the parts A, empty, B give A, one empty
        // line, B. Collides relies on this when it has no reservations to list.
        if (!strParagraph.IsEmpty())
        {
            strText += L"\n\n" + strParagraph;
        }
    }
    return strText;
}

// A reservation on one line: title, date and times, input, and the repeat
// of a weekly one.
CString ReservationLine(const PROGRAMINFO& reservation)
{
    CMoji moji;
    CString strLine;
    // Both %ls arguments point into temporary strings, which live until this statement ends.
    // Keeping such a pointer in a variable for a later Format would leave it dangling.
    strLine.Format(L"・「%ls」%ls", TitleOf(reservation).GetString(),
                   moji.StringPeriod(reservation.m_tStart, reservation.m_tEnd).GetString());
    if (!reservation.m_strChannelName.IsEmpty())
    {
        strLine += L"、" + reservation.m_strChannelName;
    }
    // Empty for a one-off reservation, whose line then ends without a stray separator.
    const CString strRepeat = messages::WeeklyRepeat(reservation.m_dwContinue);
    if (!strRepeat.IsEmpty())
    {
        strLine += L"、" + strRepeat;
    }
    return strLine;
}

} // namespace

CString messages::DescribeProgramme(const PROGRAMINFO& programme)
{
    CMoji moji;
    CString strText;
    strText.Format(L"番組名：%ls\n日時：%ls\n放送局：%ls", TitleOf(programme).GetString(),
                   moji.StringPeriod(programme.m_tStart, programme.m_tEnd).GetString(),
                   programme.m_strStation.GetString());
    return strText;
}

CString messages::WeeklyRepeat(DWORD dwContinue)
{
    CMoji moji;
    const CString strWeekdays = moji.StringContinueWeek(dwContinue);
    if (strWeekdays.IsEmpty())
    {
        return CString();
    }
    // Put together before the try: if a call in there throws, it does so before += touches the
    // string, so the weekdays stay intact.
    CString strText = L"毎週" + strWeekdays;
    try
    {
        // The repeat has ended once its last date begins.
        strText += L"（終了日：" + moji.StringDate(magictv::RepeatLastDate(dwContinue)) + L"）";
    }
    catch (const CAtlException&)
    {
        // A last date the calendar refuses: the weekdays alone.
    }
    return strText;
}

CString messages::ForFile(const CString& strMessage, const CString& strPath)
{
    return strMessage + L"\n\niEPGファイル：" + strPath;
}

CString messages::NotInstalled(const wchar_t* pszLibrary, const std::vector<CString>& folders)
{
    CString strWhere;
    strWhere.Format(L"mAgicTV5のライブラリ%lsが、次のフォルダーのどれにもありませんでした。", pszLibrary);
    for (size_t i = 0; i < folders.size() && i < kFoldersNamed; ++i)
    {
        strWhere += L"\n・" + folders[i] + (i == 0 ? L"（Yorvane.exeのあるフォルダー）" : L"（環境変数PATH）");
    }
    // With 15 folders the loop names 12 and this line counts the other 3; with exactly 12 nothing
    // is added.
    if (folders.size() > kFoldersNamed)
    {
        CString strMore;
        strMore.Format(L"\n・ほかに環境変数PATHのフォルダーが%u個",
                       static_cast<unsigned>(folders.size() - kFoldersNamed));
        strWhere += strMore;
    }
    return Compose(L"mAgicTV5がインストールされていません。",
                   {strWhere,
                    L"mAgicTV5をインストールしてください。インストールしてあるときは、Yorvane.exeを"
                    L"mAgicTV5のフォルダー（TvpAcs.dllとTvmCtl.dllのあるフォルダー）に移すか、そのフォルダーを"
                    L"環境変数PATHに加えてから、もう一度開いてください。"});
}

CString messages::ConnectionRefused()
{
    return Compose(L"mAgicTV5に接続できません。",
                   {L"mAgicTV5のライブラリ（TvpAcs.dllとTvmCtl.dll）は見つかりましたが、mAgicTV5が接続に応じません"
                    L"でした。mAgicTV5を一度起動してから、もう一度開いてください。それでも同じときは、Windowsを再起動"
                    L"してください。"});
}

CString messages::NoUsableInput()
{
    return Compose(L"mAgicTV5の外部入力が使えません。",
                   {L"mAgicTV5に、録画に使える外部入力がありません。mAgicTV5の設定で外部入力を使えるようにしてから、"
                    L"もう一度開いてください。"});
}

CString messages::Unreadable(FileLook look)
{
    // Stays empty for a value that no case names; Compose then leaves the paragraph out and the
    // first sentence stands alone.
    const wchar_t* pszWhy = L"";
    switch (look)
    {
    case FileLook::Missing:
        pszWhy = L"ファイルが見つかりません。番組表のiEPGのリンクを、もう一度開いてください。";
        break;
    case FileLook::NotOpened:
        pszWhy = L"ファイルを開けません。ほかのプログラムが使っていないか確かめてから、もう一度開いてください。";
        break;
    case FileLook::ReadFailed:
        pszWhy = L"ファイルを最後まで読めませんでした。番組表のiEPGのリンクを、もう一度開いてください。";
        break;
    case FileLook::Empty:
        pszWhy = L"ファイルが空です。番組表のiEPGのリンクを、もう一度開くか保存し直してください。";
        break;
    case FileLook::WebPage:
        pszWhy = L"このファイルはiEPGファイルではなく、Webページです。iEPGのリンク先ではなく番組表のページを"
                 L"保存すると、こうなります。iEPGのリンクを右クリックして「名前を付けてリンク先を保存」を選び、"
                 L"保存し直してください。";
        break;
    case FileLook::Other:
        pszWhy = L"iEPGファイルの形式ではないか、Yorvaneが読めない版のファイルです。番組表のiEPGのリンクを、"
                 L"もう一度開くか保存し直してください。";
        break;
    }
    return Compose(L"iEPGファイルを読み取れません。", {pszWhy});
}

CString messages::UnreadableTimes()
{
    return Compose(L"iEPGファイルの番組日時を読み取れません。",
                   {L"ファイルの日付や時刻（year、month、date、start、endの行）がないか、正しくありません。番組表の"
                    L"iEPGのリンクを、もう一度開くか保存し直してください。"});
}

CString messages::ProgrammeOver(const PROGRAMINFO& programme)
{
    return Compose(L"予約内時間が過ぎています。",
                   {DescribeProgramme(programme),
                    L"放送が終わった番組は予約できません。次の放送のiEPGファイルを開いてください。"});
}

CString messages::Collides(const PROGRAMINFO& programme, const std::vector<PROGRAMINFO>& collisions)
{
    CString strInTheWay;
    // Without collisions the heading is left out too, so that it does not stand over an empty
    // list. ReserveProgramme passes at least one, falling back on the match it gave to
    // FindReserve.
    if (!collisions.empty())
    {
        strInTheWay = L"同じ外部入力で時間が重なっているmAgicTV5の予約：";
        for (const PROGRAMINFO& reservation : collisions)
        {
            strInTheWay += L"\n" + ReservationLine(reservation);
        }
    }
    return Compose(L"予約重複等でmAgicTV5に予約できません。",
                   {DescribeProgramme(programme), strInTheWay,
                    L"一つの外部入力では、同じ時間に一つの番組しか録画できません。mAgicTV5で重なっている予約を変更"
                    L"するか削除してから、もう一度iEPGファイルを開いてください。"});
}

// Opens with the same sentence as Collides and ImpossibleDate; only the paragraph after it tells
// the user which case it is.
CString messages::NotConnected()
{
    return Compose(L"予約重複等でmAgicTV5に予約できません。",
                   {L"mAgicTV5に接続していません。Yorvaneを終了してから、もう一度iEPGファイルを開いてください。"});
}

CString messages::ImpossibleDate()
{
    return Compose(L"予約重複等でmAgicTV5に予約できません。",
                   {L"mAgicTV5の予約に、日時を読み取れないものがあります。mAgicTV5の予約一覧でその予約を直すか削除"
                    L"してから、もう一度iEPGファイルを開いてください。"});
}

CString messages::NotListed()
{
    return Compose(L"mAgicTV5の予約一覧を読み取れないため、予約できません。",
                   {L"mAgicTV5がほかの処理で忙しいと、こうなることがあります。しばらくしてから、もう一度iEPGファイル"
                    L"を開いてください。"});
}

CString messages::InputsUnread()
{
    return Compose(L"mAgicTV5の外部入力の一覧を読み取れないため、予約できません。",
                   {L"mAgicTV5がほかの処理で忙しいと、こうなることがあります。どの外部入力で録画するかがわからない"
                    L"ため、何も予約していません。しばらくしてから、もう一度iEPGファイルを開いてください。"});
}

CString messages::Unconfirmed()
{
    return L"mAgicTV5から予約の確認がありませんでした。mAgicTV5の予約一覧を確認してください。";
}

CString messages::MadeUnreadable()
{
    return L"mAgicTV5に予約しましたが、その内容を読み取れませんでした。mAgicTV5の予約一覧を確認してください。";
}

// UpdateTvpiReserve copies the new title and description into the reservation before it asks for
// the change, so the title named here is the new one, not the one mAgicTV5 may still show.
CString messages::NotChanged(const PROGRAMINFO& reservation)
{
    return Compose(L"mAgicTV5の予約を変更できませんでした。",
                   {DescribeProgramme(reservation),
                    L"この予約がmAgicTV5で変更されたか削除されたか、mAgicTV5が応答しませんでした。mAgicTV5の予約一覧"
                    L"を確認してください。"});
}

// Like ScheduleNotReplaced, this opens by saying that the reservation went through:
// ReportScheduleWrite is called only after a reservation was made or changed, and the user need
// not repeat it.
CString messages::ScheduleLeftAlone()
{
    return L"mAgicTV5の予約は済みましたが、ExSchedule.datを読み取れないため、このファイルは書き換えずにそのままに"
           L"しました。";
}

CString messages::ScheduleNotReplaced()
{
    return L"mAgicTV5の予約は済みましたが、ExSchedule.datを書き換えられませんでした。ほかのプログラムがこのファイルを"
           L"開いていないか確認してください。";
}
