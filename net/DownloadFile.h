#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/AtomicEvent.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/ScriptSink.h"
#include "engine/io/FileDescriptor.h"
#include "foundation/MonoSingleton.h"

// Downloads files over HTTP, any number side by side, each keyed by its URL. The body streams
// into "<save path>.temp", which replaces the target once complete; a download that stopped early
// leaves that file behind and the next one into the same save path asks only for what is missing.
class DownloadFile : public MonoSingleton<DownloadFile> {
public:
    // The sink of one download: writes the body to the partial file and raises the callbacks.
    class DownFileHandler : public engine::ScriptSink {
    public:
        using LengthCallback = engine::Delegate<void(std::uint64_t)>;
        using ProgressCallback = engine::Delegate<void(float)>;
        using TextCallback = engine::Delegate<void(const std::string&)>;

        static constexpr std::size_t kBufferSize = 204800;

        // Opens (or creates) the partial file for appending. Throws ArgumentError for a save path
        // without a folder part or a file name, IoError when the partial file cannot be opened.
        explicit DownFileHandler(const std::string& filePath);
        ~DownFileHandler() override;
        DownFileHandler(const DownFileHandler&) = delete;
        DownFileHandler& operator=(const DownFileHandler&) = delete;

        // Chainable; a null callback is ignored.
        DownFileHandler& OnReceiveTotalLength(const LengthCallback& callback);
        DownFileHandler& OnProgress(const ProgressCallback& callback);
        DownFileHandler& OnError(const TextCallback& callback);
        DownFileHandler& OnCompleted(const TextCallback& callback);

        void DownloadError(const std::string& url);
        // Closes the partial file; harmless when it is closed already. Not the sink's final
        // onDispose hook, which the request runs: a name of the handler's own.
        void OnDispose();  // NOLINT(bugprone-virtual-near-miss)
        void Dispose();

        // The whole file's expected size: the announced length plus what was on disk.
        std::uint64_t ContentLength() const { return contentLength_; }
        // The bytes in the partial file. The name is kept for the game code (ARCHITECTURE.md, names
        // kept).
        std::uint64_t DownedLength() const { return downedLength_; }
        const std::string& FileName() const { return fileName_; }
        std::string FileNameTemp() const { return fileName_ + ".temp"; }
        std::string DirectoryPath() const;
        // The partial file became the target and the completion callbacks ran.
        bool completed() const { return completed_; }

    protected:
        void receiveResponse(long status, const engine::HttpHeaders& headers) override;
        void receiveContentLength(std::uint64_t length) override;
        bool receiveData(const std::uint8_t* data, std::size_t length) override;
        void completeContent() override;
        void dispose() override { Dispose(); }

    private:
        // What the answer means for the partial file; `Whole`: it already holds the whole file.
        enum class Answer { Append, Restart, Whole, Refuse };

        std::string partialPath() const { return savePath_ + ".temp"; }
        void restartFromZero();
        void fail(const std::string& why);

        engine::FileDescriptor fs_;
        std::uint64_t contentLength_ = 0;
        std::uint64_t downedLength_ = 0;
        std::string fileName_;
        std::string savePath_;
        Answer answer_ = Answer::Append;
        bool completed_ = false;
        engine::AtomicEvent<void(std::uint64_t)> eventTotalLength_;
        engine::AtomicEvent<void(float)> eventProgress_;
        engine::AtomicEvent<void(const std::string&)> eventComplete_;
        engine::AtomicEvent<void(const std::string&)> eventError_;
    };

    using Request = engine::SinkRequest<DownFileHandler>;

    // Running requests by the URL given to StartDownload.
    std::map<std::string, std::unique_ptr<Request>> listRequest;

    // The new download's sink, to chain callbacks on at once; null when `url` is running already.
    // Errors making the sink (see DownFileHandler) reach the caller, and nothing is started.
    std::shared_ptr<DownFileHandler> StartDownload(const std::string& url,
                                                   const std::string& savePath);
    bool IsDownloading(const std::string& url) const;
    bool IsDownloading(const std::string& url, std::shared_ptr<DownFileHandler>& handler) const;
    // Ends one download without callbacks; its partial file stays for a later resume.
    void StopDownload(const std::string& url);
    // Ends every download without callbacks.
    void ReleaseAll();

    // The URL with "t=<local clock ticks>" after '?' or '&'; "" for a blank URL.
    static std::string UrlWithTimestampParam(const std::string& url);

protected:
    // Reports at most one finished request per frame.
    void update() override;
    void onDestroy() override { ReleaseAll(); }
    void onQuit() override { ReleaseAll(); }
};
