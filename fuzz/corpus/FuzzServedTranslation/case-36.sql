insert into KX_Position(strPositionCode,strPositionName,strGradeID,strupcode)values(N'4',N'西南',null,null)
GO
SELECT KX_Position.strPositionCode AS strcode,KX_Position.strPositionName AS strname, KX_Position.strGradeID AS strtypecode, KX_Position.strUpCode AS strupcode, CAST(KX_Position.ts AS money) AS ts, KX_EISet_NUStand.strEIName AS strtypename FROM KX_Position LEFT OUTER JOIN KX_EISet_NUStand ON KX_EISet_NUStand.intEICode = 2 AND KX_EISet_NUStand.strEICode = KX_Position.strGradeID WHERE KX_Position.strPositionCode = N'4'
GO
select count(*) from KX_Position where strPositionCode=N'3'
GO
insert into KX_Position(strPositionCode,strPositionName,strGradeID,strupcode)values(N'301',N'广州',N'97',N'3')
