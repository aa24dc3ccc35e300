// The control endpoint on Windows: a named pipe that admits only this user

// and no remote client, served with overlapped I/O. Every operation signals
// one manual-reset event, the handle the main loop waits on.
#include <windows.h>

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/control/control_endpoint.h"
#include "app/control/wide_name_win32.h"
#include "keyboard/text_decoding.h"

namespace ombrix {
namespace {

constexpr DWORD kBufferBytes = 65536;

// Gives the system's text for an error without its line end and full stop, as in "Access is
// denied" for 5. When there is no text, the result is "error 5".
std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string units;
    for (const wchar_t* p = text; p != nullptr && *p != 0; ++p) units += static_cast<char16_t>(*p);
    if (text != nullptr) LocalFree(text);
    std::string reason = Utf16ToUtf8(units);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// A security descriptor whose list admits this user alone.
class OwnerOnly {
public:
    // The attributes point to the descriptor, which points to the list and to the user's SID
    // inside user_, all held in this object. It must therefore stay in place as long as
    // NewInstance makes pipes with it.
    bool Make(Message* problem) {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            *problem = {MessageId::ControlNoUser, {{"reason", Reason(GetLastError())}}};
            return false;
        }
        UniqueHandle owned(token);
        DWORD size = 0;
        // This first call has no buffer to fill and only tells the size needed.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        user_.resize(size);
        if (size == 0 || !GetTokenInformation(token, TokenUser, user_.data(), size, &size)) {
            *problem = {MessageId::ControlNoUser, {{"reason", Reason(GetLastError())}}};
            return false;
        }
        PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
        // An ACCESS_ALLOWED_ACE already counts the first DWORD of the SID, so this is 4 bytes more
        // than the list needs.
        acl_.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        ACL* acl = reinterpret_cast<ACL*>(acl_.data());
        // GENERIC_ALL also covers the right to create further instances of the pipe, which
        // NewInstance needs after the first one.
        if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, sid) ||
            !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorOwner(&descriptor_, sid, FALSE)) {
            *problem = {MessageId::ControlNoPermissions, {{"reason", Reason(GetLastError())}}};
            return false;
        }
        attributes_ = {sizeof attributes_, &descriptor_, FALSE};
        return true;
    }
    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

private:
    std::vector<unsigned char> user_;
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

// One pipe instance and its operations. The buffers stay put while the
// system may write into them (the instance lives on the heap).
struct Instance {
    UniqueHandle pipe;
    // One structure for each kind of operation, because a read and a write may be pending at once
    // and the system needs each structure to itself.
    OVERLAPPED connectOp{};
    OVERLAPPED readOp{};
    OVERLAPPED writeOp{};
    // These flags tell that an operation was started and its end not yet taken. A zeroed
    // OVERLAPPED looks completed to HasOverlappedIoCompleted, so Finished means something only for
    // an operation whose flag is set.
    bool connecting = false;
    bool reading = false;
    bool writing = false;
    // Set when an operation fails; StartRead and StartWrite then start nothing new, and Write
    // drops the client.
    bool broken = false;
    char readBuffer[kBufferBytes];
    std::string writeBuffer;
    int client = 0;  // the service's number, 0 while listening

    // Waits out what is still pending, so no operation outlives the buffers.
    ~Instance() {
        if (!pipe) return;
        CancelIoEx(pipe.get(), nullptr);
        DWORD n = 0;
        if (connecting) GetOverlappedResult(pipe.get(), &connectOp, &n, TRUE);
        if (reading) GetOverlappedResult(pipe.get(), &readOp, &n, TRUE);
        if (writing) GetOverlappedResult(pipe.get(), &writeOp, &n, TRUE);
    }
};

// Whether an operation is done; its bytes, and whether it failed.
bool Finished(Instance& in, OVERLAPPED& op, DWORD* bytes, bool* failed) {
    *bytes = 0;
    *failed = false;
    // The structure's own status is asked, as the shared event cannot tell which operation ended.
    if (!HasOverlappedIoCompleted(&op)) return false;
    if (!GetOverlappedResult(in.pipe.get(), &op, bytes, FALSE)) {
        if (GetLastError() == ERROR_IO_INCOMPLETE) return false;
        *failed = true;
    }
    return true;
}

}  // namespace

// listening waits for the next client, instances holds the admitted ones by the service's number,
// and refused holds those that only wait for their refusal to be written. An Instance passes
// between them by its pointer, so the addresses the system was given stay good.
struct ControlEndpoint::Impl {
    explicit Impl(ControlService& s) : service(s) {}
    ~Impl() {
        instances.clear();
        listening.reset();
    }

    std::unique_ptr<Instance> NewInstance(bool first, DWORD* error);
    bool Listen();
    void Accept();
    void StartRead(Instance& in);
    void StartWrite(Instance& in);
    void Drop(std::map<int, std::unique_ptr<Instance>>::iterator it);
    // An operation that completed after its look is not missed: the event
    // is set again for the next wait.
    void Rearm();

    ControlService& service;
    OwnerOnly security;
    std::wstring name;
    // Declared before the instances, so it is destroyed after them; their operations signal it.
    UniqueHandle event;
    std::unique_ptr<Instance> listening;
    std::map<int, std::unique_ptr<Instance>> instances;
    std::vector<std::unique_ptr<Instance>> refused;
};

ControlEndpoint::ControlEndpoint(ControlService& service) : impl_(std::make_unique<Impl>(service)) {}
ControlEndpoint::~ControlEndpoint() = default;

std::string ControlEndpoint::DefaultAddress(Message* problem) {
    wchar_t user[257];
    DWORD size = 257;
    if (!GetUserNameW(user, &size)) {
        *problem = {MessageId::ControlNoUserName, {{"reason", Reason(GetLastError())}}};
        return {};
    }
    std::u16string units;
    for (const wchar_t* p = user; *p != 0; ++p) units += static_cast<char16_t>(*p);
    return "\\\\.\\pipe\\ombrix-" + Utf16ToUtf8(units);
}

std::unique_ptr<Instance> ControlEndpoint::Impl::NewInstance(bool first, DWORD* error) {
    auto in = std::make_unique<Instance>();
    // FILE_FLAG_FIRST_PIPE_INSTANCE makes the creation fail when the name already exists, so the
    // later instances must do without it.
    const DWORD openMode =
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    const DWORD pipeMode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS;
    HANDLE pipe = CreateNamedPipeW(name.c_str(), openMode, pipeMode, PIPE_UNLIMITED_INSTANCES, kBufferBytes,
                                   kBufferBytes, 0, security.Attributes());
    if (pipe == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return nullptr;
    }
    in->pipe.reset(pipe);
    for (OVERLAPPED* op : {&in->connectOp, &in->readOp, &in->writeOp}) op->hEvent = event.get();
    return in;
}

// The instance the next client connects to.
bool ControlEndpoint::Impl::Listen() {
    DWORD error = 0;
    // The first call finds the instance that the public Listen made; when Accept has moved that
    // one out, another is made here.
    if (!listening) listening = NewInstance(false, &error);
    if (!listening) return false;
    Instance& in = *listening;
    if (ConnectNamedPipe(in.pipe.get(), &in.connectOp)) {
        SetEvent(event.get());
        return true;
    }
    error = GetLastError();
    if (error == ERROR_IO_PENDING) {
        // Set only while the connect is pending: Accept takes a listening instance without this
        // flag as already connected.
        in.connecting = true;
    } else if (error == ERROR_PIPE_CONNECTED) {
        SetEvent(event.get());  // connected between create and connect
    } else {
        // With listening empty, the next Accept tries again.
        listening.reset();
        return false;
    }
    return true;
}

ControlListen ControlEndpoint::Listen(const std::string& address, bool isDefault) {
    (void)isDefault;
    ControlListen result;
    Impl& m = *impl_;
    const std::string prefix = "\\\\.\\pipe\\";
    // A bare "mine" becomes \\.\pipe\mine, while a full pipe name stays as it is.
    result.address = address.rfind(prefix, 0) == 0 ? address : prefix + address;
    m.name = Wide(result.address);
    if (!m.security.Make(&result.problem)) return result;
    m.event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m.event) {
        result.problem = {MessageId::ControlNoEvent, {{"reason", Reason(GetLastError())}}};
        return result;
    }
    // An Ombrix that runs already has an instance there (FILE_FLAG_FIRST_PIPE_INSTANCE
    // says so too, where the system keeps it).
    if (WaitNamedPipeW(m.name.c_str(), 1) || GetLastError() == ERROR_SEM_TIMEOUT) {
        // ERROR_SEM_TIMEOUT means that the name exists but no instance came free in time; a name
        // that no one made fails with another error.
        result.otherRunning = true;
        // Without the event, WaitHandle gives -1, and Read and Write return at once.
        m.event.reset();
        return result;
    }
    DWORD error = 0;
    m.listening = m.NewInstance(true, &error);
    if (!m.listening) {
        // The first instance is someone else's: an Ombrix, or a squatter.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY) {
            // Asked again, with more time, because another Ombrix may have made its pipe since the
            // look above.
            if (WaitNamedPipeW(m.name.c_str(), 1000) || GetLastError() == ERROR_SEM_TIMEOUT) {
                result.otherRunning = true;
                m.event.reset();
                return result;
            }
        }
        result.problem = {MessageId::ControlPipeNotMade,
                          {{"path", result.address}, {"reason", Reason(error)}}};
        m.event.reset();
        return result;
    }
    if (!m.Listen()) {
        result.problem = {MessageId::ControlNotListening,
                          {{"path", result.address}, {"reason", Reason(GetLastError())}}};
        m.event.reset();
        return result;
    }
    result.listening = true;
    return result;
}

bool ControlEndpoint::IsListening() const {
    return impl_->listening != nullptr;
}

std::intptr_t ControlEndpoint::WaitHandle() const {
    return impl_->event ? reinterpret_cast<std::intptr_t>(impl_->event.get()) : -1;
}

void ControlEndpoint::Impl::StartRead(Instance& in) {
    if (in.reading || in.broken) return;
    if (ReadFile(in.pipe.get(), in.readBuffer, kBufferBytes, nullptr, &in.readOp) ||
        GetLastError() == ERROR_IO_PENDING) {
        // A ReadFile that ends at once is marked as well: Finished takes its result in Read like
        // that of a pending one.
        in.reading = true;
    } else {
        in.broken = true;
    }
}

void ControlEndpoint::Impl::StartWrite(Instance& in) {
    if (in.writing || in.broken) return;
    std::string* out = service.Output(in.client);
    if (out == nullptr || out->empty()) return;
    // A copy, because the system needs the bytes unchanged until the write ends, while the
    // service's string is altered meanwhile. Of 100000 bytes waiting, 65536 go now and 34464 stay.
    in.writeBuffer = out->substr(0, kBufferBytes);
    out->erase(0, in.writeBuffer.size());
    if (WriteFile(in.pipe.get(), in.writeBuffer.data(), static_cast<DWORD>(in.writeBuffer.size()), nullptr,
                  &in.writeOp) ||
        GetLastError() == ERROR_IO_PENDING) {
        in.writing = true;
    } else {
        in.broken = true;
    }
}

void ControlEndpoint::Impl::Accept() {
    if (!listening) {
        Listen();
        return;
    }
    DWORD n = 0;
    bool failed = false;
    if (listening->connecting && !Finished(*listening, listening->connectOp, &n, &failed)) return;
    listening->connecting = false;
    std::unique_ptr<Instance> in = std::move(listening);
    // The next instance is made before this client is dealt with, so that another one can already
    // connect.
    Listen();
    if (failed) return;
    const std::optional<int> client = service.Open();
    if (!client) {
        in->writeBuffer = ControlService::RefusalLine();
        if (WriteFile(in->pipe.get(), in->writeBuffer.data(), static_cast<DWORD>(in->writeBuffer.size()),
                      nullptr, &in->writeOp) ||
            GetLastError() == ERROR_IO_PENDING) {
            in->writing = true;
            // Kept until the write ends, since the system still reads writeBuffer; Read removes it
            // then.
            refused.push_back(std::move(in));
        }
        return;
    }
    in->client = *client;
    StartRead(*in);
    instances[*client] = std::move(in);
}

void ControlEndpoint::Impl::Drop(std::map<int, std::unique_ptr<Instance>>::iterator it) {
    // The number is read from the entry before erase frees it together with the instance.
    service.Close(it->first);
    instances.erase(it);
}

// The operations share one event, and starting a ReadFile or WriteFile resets it, which can wipe
// out the signal of another that has just ended. The flags keep an operation whose end was already
// taken from counting again and waking the loop for nothing.
void ControlEndpoint::Impl::Rearm() {
    auto done = [](const Instance& in) {
        return (in.connecting && HasOverlappedIoCompleted(&in.connectOp)) ||
               (in.reading && HasOverlappedIoCompleted(&in.readOp)) ||
               (in.writing && HasOverlappedIoCompleted(&in.writeOp));
    };
    bool any = listening && done(*listening);
    for (const auto& [client, in] : instances) any = any || done(*in);
    for (const auto& in : refused) any = any || done(*in);
    if (any) SetEvent(event.get());
}

void ControlEndpoint::Read() {
    Impl& m = *impl_;
    if (!m.event) return;
    // Reset before the looks below: an operation that ends later sets the event again, while a
    // reset after them could hide an end they missed.
    ResetEvent(m.event.get());
    m.Accept();
    for (auto it = m.instances.begin(); it != m.instances.end(); ++it) {
        Instance& in = *it->second;
        DWORD n = 0;
        bool failed = false;
        if (in.reading && Finished(in, in.readOp, &n, &failed)) {
            in.reading = false;
            if (failed) {
                in.broken = true;  // the client closed its end
            } else {
                m.service.Receive(it->first, std::string_view(in.readBuffer, n));
            }
        }
    }
    // A refusal goes once it is written, or the client is gone.
    for (auto it = m.refused.begin(); it != m.refused.end();) {
        DWORD n = 0;
        bool failed = false;
        if (Finished(**it, (*it)->writeOp, &n, &failed)) {
            (*it)->writing = false;
            it = m.refused.erase(it);
        } else {
            ++it;
        }
    }
}

// For each client the finished write is taken first, then a read and the next write are started. A
// broken client, or one past the limit, is dropped last.
void ControlEndpoint::Write() {
    Impl& m = *impl_;
    if (!m.event) return;
    for (auto it = m.instances.begin(); it != m.instances.end();) {
        Instance& in = *it->second;
        DWORD n = 0;
        bool failed = false;
        if (in.writing && Finished(in, in.writeOp, &n, &failed)) {
            in.writing = false;
            if (failed) in.broken = true;
            // A short write: the rest goes first.
            if (!failed && n < in.writeBuffer.size()) {
                std::string* out = m.service.Output(it->first);
                // Of 65536 bytes with 65000 written, the last 536 go back to the front before
                // StartWrite below takes the next piece.
                if (out != nullptr) out->insert(0, in.writeBuffer.substr(n));
            }
        }
        // No read is started while the service takes no input, so further bytes wait in the pipe
        // and hold the client back once it is full.
        if (m.service.TakesInput(it->first)) m.StartRead(in);
        m.StartWrite(in);
        if (in.broken || m.service.OverLimit(it->first)) {
            // Drop erases the entry, so the iterator steps on first.
            const auto gone = it++;
            m.Drop(gone);
            continue;
        }
        ++it;
    }
    // Comes last, so that it also sees the reads and writes started above.
    m.Rearm();
}

}  // namespace ombrix
