#pragma once
// Data assets (sound clips, sprites, animation controllers, meshes...) are
// content files read once and shared by everything that refers to them.
#include <memory>
#include <string>

namespace sortie {

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& path() const { return path_; }
    // Called once every field is read; returns an error text for bad data.
    virtual std::string Validate() const { return {}; }

private:
    friend class ContentLibrary;
    std::string path_;
};

template <class T>
using AssetRef = std::shared_ptr<T>;

struct TemplateData;

// A template (prefab): a content file that can be instantiated any number of times.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::shared_ptr<const TemplateData> data) : data_(std::move(data)) {}
    explicit operator bool() const { return static_cast<bool>(data_); }
    const TemplateData* get() const { return data_.get(); }
    const std::shared_ptr<const TemplateData>& shared() const { return data_; }
    const std::string& path() const;
    bool operator==(const TemplateRef& o) const { return data_ == o.data_; }

private:
    std::shared_ptr<const TemplateData> data_;
};

}  // namespace sortie
