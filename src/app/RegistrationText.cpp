/*
 * Words the results of the registration code for the user; it takes finished results and touches
 * no registry itself. OpenersText and RegistrationMessage share KindLine, which gets the program's
 * name from OpenerName, so both describe an opener alike. RegistrationMessage also reports through
 * bOfferSettings whether its text ends in a question the caller has to act on.
 */
#include "app/RegistrationText.h"

#include <initializer_list>
#include <utility>

namespace
{

CString OpenerName(const IepgOpener& opener)
{
    switch (opener.kind)
    {
    case IepgOpener::Kind::Yorvane:
        return L"Yorvane";
    case IepgOpener::Kind::Other:
        break;
    case IepgOpener::Kind::None:
        return L"なし（開くたびにWindowsが尋ねます）";
    }
    // Without a backslash ReverseFind gives -1 and Mid(0) takes the whole string; for C:\x\a.exe
    // it gives 4 and Mid(5) takes a.exe.
    const int nSlash = opener.strProgram.ReverseFind(L'\\');
    CString strFile = opener.strProgram.Mid(nSlash + 1);
    // Lowered for the comparison alone, so that YORVANE2.EXE matches too; the texts below use
    // strProgram with its own letter case.
    strFile.MakeLower();
    // Another copy of Yorvane (an older one, or a second download): its
    // folder tells it apart from this one.
    if (strFile.Left(7) == L"yorvane" && strFile.Right(4) == L".exe")
    {
        return L"別の場所のYorvane（" + opener.strProgram + L"）";
    }
    return L"ほかのプログラム（" + opener.strProgram.Mid(nSlash + 1) + L"）";
}

CString KindLine(LPCWSTR lpszKind, const IepgOpener& opener)
{
    return CString(L"　") + lpszKind + L"：" + OpenerName(opener);
}

const wchar_t kTvpiKind[] = L".tvpi（アナログ）";
const wchar_t kTvpidKind[] = L".tvpid（デジタル）";

} // namespace

CString OpenersText(const IepgOpener& tvpi, const IepgOpener& tvpid)
{
    return L"iEPGファイルを今開くプログラム（このユーザー）：\r\n" + KindLine(kTvpiKind, tvpi) + L"\r\n" +
           KindLine(kTvpidKind, tvpid);
}

CString PlacesText(const IepgPlaces& places)
{
    const wchar_t* pszWhere = L"なし";
    // Tested before the single places: either of the later branches would also hold when both are
    // set, and would name just one of them.
    if (places.bThisUser && places.bMachine)
    {
        pszWhere = L"このユーザーと、このコンピューターのすべてのユーザー";
    }
    else if (places.bThisUser)
    {
        pszWhere = L"このユーザー";
    }
    else if (places.bMachine)
    {
        pszWhere = L"このコンピューターのすべてのユーザー";
    }
    return CString(L"Yorvaneの登録：") + pszWhere;
}

CString OkText(bool bTemporaryCopy)
{
    if (bTemporaryCopy)
    {
        return L"このYorvane.exeはzipファイルの中から起動されているため、［OK］を押しても登録しません。"
               L"zipファイルを展開し、Yorvane.exeを置いておくフォルダーから起動してください。";
    }
    return L"［OK］を押すと、YorvaneをiEPGファイルを開くプログラムとして、このユーザーに（書き込めれば"
           L"このコンピューターのすべてのユーザーにも）登録して終了します。管理者権限は要りません。";
}

CString RegistrationMessage(IepgRegistration result, const IepgOpener& tvpi, const IepgOpener& tvpid,
                            bool& bOfferSettings)
{
    // Set first, so that the early returns below, which ask nothing, leave it false whatever the
    // caller had in it.
    bOfferSettings = false;
    const wchar_t* pszWhere = nullptr;
    switch (result)
    {
    case IepgRegistration::TemporaryCopy:
        return L"Yorvane.exeがzipファイルの中から起動されているため、登録しませんでした。"
               L"zipファイルを展開し、Yorvane."
               L"exeを置いておくフォルダーに移してから起動し、もう一度［OK］を押してください。";
    case IepgRegistration::Failed:
        return L"iEPGの起動プログラムとして登録できませんでした。"
               L"このユーザーのレジストリ（HKEY_CURRENT_USER\\Software\\Classes）に書き込めません。";
    case IepgRegistration::ThisUserAndMachine:
        pszWhere = L"このユーザーと、このコンピューターのすべてのユーザーに";
        break;
    case IepgRegistration::ThisUser:
        pszWhere = L"このユーザーに";
        break;
    case IepgRegistration::MachineOnly:
        pszWhere = L"このコンピューターのすべてのユーザーに";
        break;
    }
    const CString strRegistered = CString(L"iEPGの起動プログラムとして、") + pszWhere + L"登録しました。";
    CString strOthers;
    // make_pair turns the two arrays, which differ in length, into plain pointers; the pairs then
    // share one type, as a braced list in a range-for needs.
    for (const auto& kind : {std::make_pair(kTvpiKind, &tvpi), std::make_pair(kTvpidKind, &tvpid)})
    {
        // Another copy of Yorvane is of kind Other and is listed here as well.
        if (kind.second->kind != IepgOpener::Kind::Yorvane)
        {
            strOthers += L"\r\n" + KindLine(kind.first, *kind.second);
        }
    }
    if (strOthers.IsEmpty())
    {
        return strRegistered + L"iEPGファイル（.tvpi、.tvpid）はYorvaneで開きます。";
    }
    bOfferSettings = true;
    return strRegistered + L"ただし、Windowsは次のファイルを今、Yorvaneでは開きません。\r\n" + strOthers +
           L"\r\n\r\nWindowsの設定の［既定のアプリ］でYorvaneを選ぶと、Yorvaneで開くようになります。"
           L"設定を開きますか？";
}

CString UnregistrationMessage(const IepgUnregistration& result)
{
    if (result.bThisUser && result.bMachine)
    {
        return L"iEPGの起動プログラムとしての登録を解除しました。";
    }
    CString strText =
        result.bThisUser ? L"このユーザーの登録を解除しました。" : L"このユーザーの登録を解除できませんでした。";
    // The machine's part is mentioned only when it failed: with the user's part failed and the
    // machine's done, the text is the one sentence above.
    if (!result.bMachine)
    {
        strText += L"このコンピューターのすべてのユーザーの登録は、このユーザーの権限では解除できませんでした。"
                   L"管理者として「Yorvane.exe /unregister」を実行すると解除できます。";
    }
    return strText;
}
