Select Count(*) From GL_accvouch Where coutno_id = N'2ED0BC91ED9EC4DFB8F32818C538A4' And IsNull(iflag,0) <> 1
GO
select top 1 Guid from KX_ExpenVouch Where GUID = N'{7C2E9B40-1D3F-4E6A-8B02-000000000003}' And strMakerID = N'	' And IsNull(strAuditorID,N'') <> N'' And IsNull(strVerifier,N'') <> N''
GO
select guid from KX_Balanceinfo where isnull(strpayid,N'')<>N'' and isnull(blnnetok,0)<>1 and expenguid=N'{7C2E9B40-1D3F-4E6A-8B02-000000000003}'
GO
Update KX_ExpenVouch Set PZGUID = N'2ED0BC91ED9EC4DFB8F32818C538A4', strMakerID = N'李晓燕' Where GUID = N'{7C2E9B40-1D3F-4E6A-8B02-000000000003}' And strMakerID = N'	' And IsNull(strAuditorID,N'') <> N'' And IsNull(strVerifier,N'') <> N''
